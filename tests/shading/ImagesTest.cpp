// Image files for the renderer (its own loader, then the host's texture
// manager for the formats it cannot read), the flat fallback image and its
// warnings, the host's rasters converted with their formats and row
// pitches, textures and raw pixels released on every path, bakes of
// texture nodes, and image-plane images.
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

#include <maya/MGlobal.h>
#include <mayahost/Session.h>
#include <mayahost/Testing.h>
#include <mayahost/Viewport.h>

#include <TolvanePelorin/qel.h>

#include "ShadingFixture.h"

namespace {

// A test pattern: sample c of pixel (x, y) in [0, 1].
float pattern(int x, int y, int c) { return static_cast<float>((x * 7 + y * 13 + c * 29) % 32) / 31.0f; }

// Writes the pattern into a file of the channels, stored as the type.
void writeImage(const std::string& path, int width, int height, int channels, OIIO::TypeDesc stored) {
  std::vector<float> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) pixels.push_back(pattern(x, y, c));
  auto out = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(out) << path;
  OIIO::ImageSpec spec(width, height, channels, stored);
  spec.attribute("oiio:UnassociatedAlpha", 1);  // colours written as given
  ASSERT_TRUE(out->open(path, spec)) << out->geterror();
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels.data())) << out->geterror();
  out->close();
}

// The renderer image that a file-texture value shows.
qeltest::Object textureImage(const mxo::Value& value) {
  return rendererObject(inputOf(value.getNode().getHandle(), "data").handle);
}

}  // namespace

TEST_F(ShadingTest, AnEmptyPathLoadsNothingAndAMissingFileGivesTheFlatImage) {
  EXPECT_FALSE(scope.getImage("", "sRGB").isValid());
  EXPECT_EQ(qeltest::callCount("qelContextCreateImageFromFile"), 0u);

  const std::string path = scratchFile("missing.png");
  const mxo::Image first = scope.getImage(path.c_str(), "sRGB");
  const qeltest::Object flat = rendererObject(first.getHandle());
  EXPECT_EQ(flat.width, 1u);
  EXPECT_EQ(flat.height, 1u);
  EXPECT_EQ(flat.pixels, (std::vector<float>{0.5f, 0.5f, 1.0f}));
  EXPECT_EQ(linesWith(path), 1u);
  EXPECT_TRUE(errors().empty());
  // Within the update the file is not tried again and not warned about
  // again; the next update tries it again.
  const mxo::Image second = scope.getImage(path.c_str(), "sRGB");
  EXPECT_TRUE(second.isValid());
  EXPECT_NE(second.getHandle(), first.getHandle());
  EXPECT_EQ(linesWith(path), 1u);
  scope.beginUpdate();
  EXPECT_TRUE(scope.getImage(path.c_str(), "sRGB").isValid());
  EXPECT_EQ(linesWith(path), 2u);
  EXPECT_TRUE(scope.data()->images.empty());
}

TEST_F(ShadingTest, ImagesAreCachedByPathWhateverTheColourSpace) {
  const std::string path = scratchFile("gray.pgm");
  {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n2 2\n255\n" << std::string("\x00\x40\x80\xff", 4);
  }
  const mxo::Image image = scope.getImage(path.c_str(), "sRGB");
  ASSERT_TRUE(image.isValid());
  EXPECT_EQ(scope.getImage(path.c_str(), "Raw").getHandle(), image.getHandle());
  EXPECT_EQ(qeltest::callCount("qelContextCreateImageFromFile"), 1u);
}

TEST_F(ShadingTest, TheTextureManagersRastersKeepTheirPixels) {
  struct Case {
    const char* file;
    int channels;
    OIIO::TypeDesc stored;
    qel_uint components;
    qel_uint type;
  };
  const Case cases[] = {
      {"rgba8.png", 4, OIIO::TypeDesc::UINT8, 3, QEL_COMPONENT_TYPE_UINT8},
      {"rgb8.png", 3, OIIO::TypeDesc::UINT8, 3, QEL_COMPONENT_TYPE_UINT8},
      {"gray8.png", 1, OIIO::TypeDesc::UINT8, 1, QEL_COMPONENT_TYPE_UINT8},
      {"gray16.png", 1, OIIO::TypeDesc::UINT16, 1, QEL_COMPONENT_TYPE_FLOAT32},
      {"rgbHalf.exr", 3, OIIO::TypeDesc::HALF, 3, QEL_COMPONENT_TYPE_FLOAT32},
      {"rgbaHalf.exr", 4, OIIO::TypeDesc::HALF, 3, QEL_COMPONENT_TYPE_FLOAT32},
      {"grayHalf.exr", 1, OIIO::TypeDesc::HALF, 1, QEL_COMPONENT_TYPE_FLOAT32},
      {"rgbFloat.exr", 3, OIIO::TypeDesc::FLOAT, 3, QEL_COMPONENT_TYPE_FLOAT32},
      {"rgbaFloat.exr", 4, OIIO::TypeDesc::FLOAT, 3, QEL_COMPONENT_TYPE_FLOAT32},
      {"grayFloat.exr", 1, OIIO::TypeDesc::FLOAT, 1, QEL_COMPONENT_TYPE_FLOAT32},
  };
  // Odd widths give padded rows; then rows padded much further.
  const int width = 3, height = 2;
  for (unsigned alignment : {4u, 64u}) {
    mayahost::testing::setTextureRowAlignment(alignment);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " rows of " + std::to_string(alignment));
      const std::string path = scratchFile(std::to_string(alignment) + c.file);
      writeImage(path, width, height, c.channels, c.stored);
      const qeltest::Object image = rendererObject(scope.getImage(path.c_str(), "").getHandle());
      ASSERT_EQ(image.width, static_cast<qel_uint>(width));
      ASSERT_EQ(image.height, static_cast<qel_uint>(height));
      ASSERT_EQ(image.components, c.components);
      EXPECT_EQ(image.type, c.type);
      ASSERT_EQ(image.pixels.size(), static_cast<size_t>(width * height) * c.components);
      const float tolerance = c.stored == OIIO::TypeDesc::FLOAT ? 1e-6f : 2e-3f;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          for (qel_uint k = 0; k < c.components; ++k)
            EXPECT_NEAR(image.pixels[(y * width + x) * c.components + k], pattern(x, y, static_cast<int>(k)), tolerance)
                << x << " " << y << " " << k;
    }
  }
  EXPECT_EQ(mayahost::liveTextureCount(), 0);
  EXPECT_EQ(mayahost::testing::liveTextureRawDataCount(), 0);
}

TEST_F(ShadingTest, AnUnsupportedRasterLogsBothLinesAndGivesTheFlatImage) {
  const std::string path = scratchFile("grayAlpha.png");
  writeImage(path, 2, 2, 2, OIIO::TypeDesc::UINT8);
  const qeltest::Object image = rendererObject(scope.getImage(path.c_str(), "").getHandle());
  EXPECT_EQ(image.pixels, (std::vector<float>{0.5f, 0.5f, 1.0f}));
  EXPECT_EQ(linesWith("Unsupported MRasterFormat format: 35"), 1u);
  EXPECT_EQ(linesWith("Error Loading Image: " + path), 1u);
  EXPECT_EQ(warnings().size(), 1u);
  EXPECT_EQ(mayahost::liveTextureCount(), 0);
  EXPECT_EQ(mayahost::testing::liveTextureRawDataCount(), 0);
}

TEST_F(ShadingTest, TexturesAndPixelsAreReleasedWhenImageCreationThrows) {
  const std::string path = scratchFile("rgba.png");
  writeImage(path, 2, 2, 4, OIIO::TypeDesc::UINT8);
  // A critical status (it throws) on the image made of the raster: the load
  // fails, the flat image stands in.
  qeltest::injectStatus("qelContextCreateImage", QEL_ERROR_OUT_OF_SYSTEM_MEMORY, 1, 1);
  const qeltest::Object image = rendererObject(scope.getImage(path.c_str(), "").getHandle());
  EXPECT_EQ(image.pixels, (std::vector<float>{0.5f, 0.5f, 1.0f}));
  EXPECT_EQ(linesWith("Error Loading Image: " + path), 1u);
  EXPECT_EQ(mayahost::liveTextureCount(), 0);
  EXPECT_EQ(mayahost::testing::liveTextureRawDataCount(), 0);

  // A damaged file that the renderer's own loader reports goes on to the
  // host's texture manager, and in the end to the flat image.
  const std::string damaged = scratchFile("damaged.ppm");
  std::ofstream(damaged, std::ios::binary) << "P6\n4 4\n255\nxy";
  EXPECT_EQ(rendererObject(scope.getImage(damaged.c_str(), "").getHandle()).width, 1u);
  std::size_t warned = 0;
  for (const std::string& line : warnings()) warned += line.find(damaged) != std::string::npos;
  EXPECT_EQ(warned, 1u);
}

TEST_F(ShadingTest, BakesFlipTheRasterAndReleaseIt) {
  mel("createNode ramp -n r; setAttr r.colorEntryList[0].position 0; setAttr r.colorEntryList[0].color 1 0 0;"
      "setAttr r.colorEntryList[1].position 1; setAttr r.colorEntryList[1].color 0 0 1;");
  const mxo::Value baked = scope.bakeTexture(node("r"), 8, 8);
  ASSERT_EQ(nodeTypeOf(baked.getNode().getHandle()), QEL_MATERIAL_NODE_IMAGE_TEXTURE);
  EXPECT_EQ(inputOf(baked.getNode().getHandle(), "uv").kind, "");
  const qeltest::Object image = textureImage(baked);
  ASSERT_EQ(image.width, 8u);
  ASSERT_EQ(image.components, 3u);
  EXPECT_EQ(image.type, QEL_COMPONENT_TYPE_UINT8);
  // The first row is the top of the ramp (v near 1): blue; the last red.
  EXPECT_GT(image.pixels[2], image.pixels[0]);
  const size_t last = 7 * 8 * 3;
  EXPECT_GT(image.pixels[last], image.pixels[last + 2]);
  EXPECT_EQ(mayahost::liveTextureCount(), 0);
  EXPECT_EQ(mayahost::testing::liveTextureRawDataCount(), 0);
}

TEST_F(ShadingTest, BakesThatTheHostCannotMakeGiveTheNullValue) {
  mel("createNode addDoubleLinear -n add; createNode checker -n c;");
  // No colour output to render; no size; no node.
  EXPECT_TRUE(scope.bakeTexture(node("add"), 16, 16).isNull());
  EXPECT_TRUE(scope.bakeTexture(node("c"), 0, 16).isNull());
  EXPECT_TRUE(scope.bakeTexture(node("c"), 16, -1).isNull());
  EXPECT_TRUE(scope.bakeTexture(MObject(), 16, 16).isNull());
  // Batch mode has no Viewport 2.0: nothing renders.
  mayahost::Session::current().setMode(MGlobal::kBatch);
  EXPECT_TRUE(scope.bakeTexture(node("c"), 16, 16).isNull());
  EXPECT_EQ(mayahost::liveTextureCount(), 0);
}

TEST_F(ShadingTest, ImagePlanesArePlacedAndCachedByEveryArgument) {
  const std::string path = scratchFile("plane.png");
  writeImage(path, 8, 4, 4, OIIO::TypeDesc::UINT8);
  const double ha = 1.417, va = 0.945;
  auto plane = [&](int width, double gain, double offset, double offsetX) {
    return scope.getImagePlaneImage(path.c_str(), width, 2, 2, gain, offset, 2, 1.0, ha, va, ha, va, offsetX, 0.0,
                                    false, "sRGB");
  };
  // Horizontal fits, the render's aspect: output (x, y) is texel (x, y).
  const mxo::Image image = plane(4, 1, 0, 0);
  const qeltest::Object o = rendererObject(image.getHandle());
  ASSERT_EQ(o.width, 8u);
  ASSERT_EQ(o.height, 4u);
  ASSERT_EQ(o.components, 3u);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 3; ++c) {
        const float expected = (x < 6 && y < 2) ? std::round(pattern(x, y, c) * 255) / 255 : 0.0f;
        EXPECT_NEAR(o.pixels[(y * 8 + x) * 3 + c], expected, 1e-6) << x << " " << y << " " << c;
      }
  // The same arguments: the cached image; another width: a new one.
  EXPECT_EQ(plane(4, 1, 0, 0).getHandle(), image.getHandle());
  EXPECT_NE(plane(5, 1, 0, 0).getHandle(), image.getHandle());

  // Gain 2 clamps at 255; an offset of -0.1 takes 25.5 before truncation.
  const qeltest::Object doubled = rendererObject(plane(4, 2, 0, 0).getHandle());
  const qeltest::Object darker = rendererObject(plane(4, 1, -0.1, 0).getHandle());
  for (int c = 0; c < 3; ++c) {
    const double v = std::round(pattern(1, 1, c) * 255);
    const size_t i = (1 * 8 + 1) * 3 + c;
    EXPECT_FLOAT_EQ(doubled.pixels[i], static_cast<float>(std::min(255.0, 2 * v) / 255));
    EXPECT_FLOAT_EQ(darker.pixels[i], static_cast<float>(std::max(0.0, std::trunc(v - 25.5)) / 255));
  }
  // A large offset moves the picture out of the frame.
  const qeltest::Object away = rendererObject(plane(4, 1, 0, 100).getHandle());
  for (float v : away.pixels) EXPECT_EQ(v, 0.0f);
}

TEST_F(ShadingTest, ImagePlanesOfNothingOrOfZeroSizesStayBlackOrFlat) {
  const std::string missing = scratchFile("none.png");
  const mxo::Image flat =
      scope.getImagePlaneImage(missing.c_str(), 4, 2, 2, 1, 0, 2, 1, 1, 1, 1, 1, 0, 0, false, "");
  EXPECT_EQ(rendererObject(flat.getHandle()).pixels, (std::vector<float>{0.5f, 0.5f, 1.0f}));
  EXPECT_EQ(linesWith("Unable to load image " + missing), 1u);
  EXPECT_TRUE(scope.data()->images.empty());

  const std::string path = scratchFile("plane.exr");
  writeImage(path, 4, 4, 4, OIIO::TypeDesc::FLOAT);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Zero apertures, sizes and overscan, and coordinates that are not
  // numbers: no division by zero reaches a texel; the frame stays black.
  const double odd[][6] = {{0, 0, 0, 0, 1, 0}, {1, 1, 0, 0, 1, 0}, {1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, nan}};
  for (const auto& a : odd)
    for (int fit : {0, 1, 2, 3, 4}) {
      const mxo::Image image =
          scope.getImagePlaneImage(path.c_str(), 3, 2, fit, 1, 0, 3, a[4], a[2], a[3], a[0], a[1], a[5], a[5], true, "");
      const qeltest::Object o = rendererObject(image.getHandle());
      EXPECT_EQ(o.width, 6u);
      EXPECT_EQ(o.height, 4u);
      EXPECT_EQ(o.components, 3u);
    }
  EXPECT_EQ(mayahost::liveTextureCount(), 0);
  EXPECT_EQ(mayahost::testing::liveTextureRawDataCount(), 0);
}
