// A sky and a sun reach the engine: a white sphere rendered under the
// plug-in's sky with its sun to the east, and under a V-Ray sun there, is
// brighter on its sunny side. A few dozen pixels, a few passes.
#include <string>
#include <vector>

#include "LightingFixture.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 8;

// The mean brightness of a small block of the frame (rows from the top).
float block(const std::vector<float>& pixels, int cx, int cy) {
  float sum = 0;
  int n = 0;
  for (int y = cy - 1; y <= cy + 1; ++y)
    for (int x = cx - 1; x <= cx + 1; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
      sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
      ++n;
    }
  return sum / static_cast<float>(3 * n);
}

}  // namespace

class SkyRenderTest : public LightingTest {
 protected:
  // The sphere (1 m in radius) seen from 3 m away on +Z, rendered.
  std::vector<float> render() {
    mel("polySphere -n ball -r 100; setAttr lambert1.color 1 1 1; camera -n shot -p 0 0 300 -wci 0 0 0");
    build();
    context->setAovEnabled(0, true);
    EXPECT_EQ(qelContextSetParameter1u(context->contextHandle(), "aasamples", 2), QEL_SUCCESS);
    context->setResolution(kWidth, kHeight, false, 0);
    context->setCamera(path("shotShape"), false);
    EXPECT_TRUE(update());
    for (int i = 0; i < 4; ++i) context->render(true);
    return context->readColorPixels();
  }
};

TEST_F(SkyRenderTest, TheSunsSideOfAWhiteSphereIsTheBrightOne) {
  defineVRayTypes();
  const struct {
    const char* name;
    const char* scene;
  } cases[] = {
      // The node's azimuth less 180 degrees is the sun's: 270 puts it at +X.
      // A large disk, so that the sun's light stands out of the sky's in a
      // few samples.
      {"sky", "createNode transform -n skyT; createNode QELSky -n skyShape -p skyT;"
              "setAttr skyShape.azimuth 270; setAttr skyShape.altitude 20; setAttr skyShape.sunDiskSize 10"},
      {"V-Ray sun", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    context->cleanScene();
    mel("file -f -new");
    if (std::string(c.name) == "V-Ray sun") {
      openScene("createNode VRayGeoSun -n \"sun\";\n\tsetAttr \".t\" -type \"double3\" 1000 300 0 ;\n"
                "createNode VRaySunShape -n \"sunShape\" -p \"sun\";\n");
    } else {
      mel(c.scene);
    }
    const std::vector<float> pixels = render();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    // The sphere spans about 5 pixels either side of the middle.
    const float east = block(pixels, kWidth / 2 + 3, kHeight / 2);
    const float west = block(pixels, kWidth / 2 - 4, kHeight / 2);
    EXPECT_GT(east, 0.0f);
    EXPECT_GT(east, 2.0f * west) << "east " << east << ", west " << west;
  }
}
