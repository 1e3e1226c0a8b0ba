// The image comparing command, through MEL: the difference of image files
// in percent, the pairs of its result, its errors, and the version details.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <maya/MFnPlugin.h>
#include <mayahost/Session.h>

#include "RenderFixture.h"
#include "render/MarloxImageComparing.h"

namespace {

// Solid-colour images keep the expected numbers simple: each pixel pair differs by the same
// amount, so the percentage of a whole file follows from one pixel.
class ImageComparingTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // findPlugin only finds a plug-in that is already loaded, so the base set-up has to come
    // first; the command is then registered on that plug-in for MEL to find.
    MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
    MFnPlugin plugin(pluginObject);
    ASSERT_TRUE(plugin.registerCommand(MarloxImageComparing::kCommandName, &MarloxImageComparing::creator,
                                       &MarloxImageComparing::newSyntax));
  }

  // An 8-bit RGB PNG of one colour; its path.
  std::string image(const std::string& name, int width, int height, unsigned char r, unsigned char g,
                    unsigned char b) {
    const std::string path = (scratch / name).string();
    std::vector<unsigned char> pixels;
    // Three bytes per pixel match the three channels of the spec below; an 8 x 4 image takes 96
    // bytes.
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b});
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
    // The chain stops at the first step that fails. EXPECT is used because ASSERT cannot return
    // from a function with a result, so the path is returned even then.
    EXPECT_TRUE(out && out->open(path, OIIO::ImageSpec(width, height, 3, OIIO::TypeDesc::UINT8)) &&
                out->write_image(OIIO::TypeDesc::UINT8, pixels.data()) && out->close());
    return path;
  }

  // The command's five numbers.
  std::vector<double> compare(const std::string& flags) {
    mayahost::MelResult result = mayahost::Session::current().runMel("QELImageComparing " + flags + ";");
    EXPECT_TRUE(result.ok) << result.error;
    std::vector<double> out;
    out = result.value.asFloatArray();
    return out;
  }

  // The quotes let an empty path reach its flag as an empty argument instead of vanishing from the
  // command line.
  static std::string quoted(const std::string& s) { return "\"" + s + "\""; }
};

TEST_F(ImageComparingTest, TheDifferenceOfTwoFilesInPercent) {
  const std::string black = image("black.png", 8, 4, 0, 0, 0);
  const std::string white = image("white.png", 8, 4, 255, 255, 255);
  const std::string grey = image("grey.png", 8, 4, 100, 100, 100);
  const std::string greyShifted = image("greyShifted.png", 8, 4, 100, 151, 100);  // 51 off in green
  const std::string wide = image("wide.png", 64, 32, 0, 0, 0);
  const std::string tall = image("tall.png", 32, 64, 0, 0, 0);
  // Negative results are codes and must match exactly. Green differs by 51 of 255, which is 20
  // percent, and averaged over three channels gives 20 / 3. The wide and tall images both hold
  // 2048 black pixels, so only a check of the dimensions themselves gives -2. An empty or missing
  // path gives -1.
  struct Case {
    std::string a, b;
    double expected;
    double tolerance;
  } cases[] = {
      {grey, grey, 0.0, 0.0},
      {white, black, 100.0, 1e-4},
      {grey, greyShifted, 20.0 / 3.0, 1e-4},
      {wide, tall, -2.0, 0.0},
      {"", black, -1.0, 0.0},
      {black, (scratch / "missing.png").string(), -1.0, 0.0},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = compare("-iGU " + quoted(c.a) + " -bG " + quoted(c.b));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_NEAR(got[0], c.expected, c.tolerance) << c.a << " against " << c.b;
    // The function called directly must agree with the command's first number, which belongs to
    // the GPU image and its base.
    EXPECT_NEAR(compareImages(c.a.c_str(), c.b.c_str()), c.expected, c.tolerance);
  }
}

TEST_F(ImageComparingTest, EachPairNeedsBothOfItsFlags) {
  const std::string a = image("a.png", 4, 4, 0, 0, 0);
  const std::string b = image("b.png", 4, 4, 255, 255, 255);
  // Pairs that were not given stay at -1, so one complete pair fills just its own place.
  EXPECT_EQ(compare("-iGU " + quoted(a) + " -bG " + quoted(b)), (std::vector<double>{100, -1, -1, -1, -1}));
  EXPECT_EQ(compare(""), (std::vector<double>{-1, -1, -1, -1, -1}));
  // GPU against its base, the CPU and the mixed image; CPU and mixed against theirs.
  const std::vector<double> all = compare("-imageGPU " + quoted(a) + " -baseGPU " + quoted(a) + " -imageCPU " +
                                          quoted(b) + " -baseCPU " + quoted(a) + " -imageMixed " + quoted(a) +
                                          " -baseMixed " + quoted(b));
  // The two zeros compare a with a: GPU with its base comes first and GPU with mixed last. The
  // three pairs between them each set a against b, so their order among themselves does not show
  // here.
  EXPECT_EQ(all, (std::vector<double>{0, 100, 100, 100, 0}));
  // A base without its image.
  EXPECT_EQ(compare("-bC " + quoted(a)), (std::vector<double>{-1, -1, -1, -1, -1}));
}

TEST_F(ImageComparingTest, PluginDetailsComeInsteadOfComparing) {
  const std::string a = image("a.png", 4, 4, 0, 0, 0);
  // The second set of flags also names a complete pair, which shows that the details win; the
  // result is then an array of strings, not of numbers.
  for (const std::string& flags : {std::string("-pD"), "-iGU " + quoted(a) + " -bG " + quoted(a) + " -qelPluginDetails"}) {
    mayahost::MelResult result = mayahost::Session::current().runMel("QELImageComparing " + flags + ";");
    ASSERT_TRUE(result.ok) << result.error;
    std::vector<std::string> details;
    details = result.value.asStringArray();
    EXPECT_EQ(details, (std::vector<std::string>{"2.2.4.0", "0x10028200", "201700"})) << flags;
  }
}

}  // namespace
