// Image files and the AOV table: the format-code table, single files
// through OpenImageIO and through the host's image class, the multi-layer
// OpenEXR file, the folders of the outputs, the table's choices and copies,
// and failures that are reported and leave no half-written file.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MFnDependencyNode.h>

#include "RenderFixture.h"
#include "render/ImageFileOutput.h"
#include "render/MarloxAOVs.h"

namespace fs = std::filesystem;

namespace {

// A w x h image whose pixel (x, row) is (x / w, row / h, 0.25, 1), rows from the top.
std::vector<float> gradient(int w, int h) {
  std::vector<float> p(static_cast<std::size_t>(w) * h * 4);
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) {
      float* q = p.data() + (static_cast<std::size_t>(row) * w + x) * 4;
      q[0] = static_cast<float>(x) / w;
      q[1] = static_cast<float>(row) / h;
      q[2] = 0.25f;
      q[3] = 1.0f;
    }
  return p;
}

// A table with the given outputs active over a w x h region, each output's
// pixels (id + 1) / 16 in every channel but the colour's (the gradient).
void fillTable(MarloxAOVs& aovs, std::initializer_list<int> active, int w, int h) {
  for (int id : active) aovs.aov(static_cast<std::size_t>(id)).active = true;
  aovs.setRegion(RenderRegion::whole(w, h), w, h);
  aovs.allocatePixels();
  const std::vector<float> colour = gradient(w, h);
  for (int id : active) {
    MarloxAOV& aov = aovs.aov(static_cast<std::size_t>(id));
    for (std::size_t i = 0; i < colour.size(); ++i)
      aov.pixels.pixels()[i] = id == 0 ? colour[i] : static_cast<float>(id + 1) / 16.0f + static_cast<float>(i % 4);
  }
}

bool noPartialFiles(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(folder, ec))
    if (e.path().string().find(".partial") != std::string::npos) return false;
  return true;
}

}  // namespace

using ImageFilesTest = RenderTest;

TEST_F(ImageFilesTest, FormatCodesNameTheirExtensions) {
  const std::vector<std::pair<int, const char*>> table = {
      {0, "gif"},   {1, "si"},     {2, "rla"},  {3, "tif"},  {4, "tif"},  {5, "sgi"},   {13, "sgi"},  {6, "als"},
      {8, "jpg"},   {9, "eps"},    {11, "cin"}, {12, "yuv"}, {19, "tga"}, {20, "bmp"},  {21, "sgimv"}, {22, "mov"},
      {24, "mov"},  {33, "mov"},   {34, "mov"}, {23, "avi"}, {31, "psd"}, {32, "png"},  {35, "dds"},  {40, "exr"},
      {163, "exr"}, {50, "imf"},   {51, "custom"}, {60, "swf"}, {61, "ai"}, {62, "svg"}, {63, "swft"}, {7, "iff"},
      {36, "iff"},  {-1, "iff"},   {1000, "iff"}};
  for (const auto& [code, ext] : table) EXPECT_EQ(imageFormatExtension(code), MString(ext)) << code;
}

TEST_F(ImageFilesTest, SingleFilesCarryTheirPixelsAndDescription) {
  const int w = 6, h = 4;
  const std::vector<float> pixels = gradient(w, h);
  // By the name's extension, and without one by the format code's (the file
  // keeps its name).
  const fs::path exr = scratch / "a.exr", tif = scratch / "b.tif", jpeg = scratch / "noextension";
  ASSERT_TRUE(writeImageFile(exr.c_str(), w, h, pixels.data(), 32));
  ASSERT_TRUE(writeImageFile(tif.c_str(), w, h, pixels.data(), 32));
  ASSERT_TRUE(writeImageFile(jpeg.c_str(), w, h, pixels.data(), 8));
  const ImageFile e = readImageFile(exr);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.width, w);
  EXPECT_EQ(e.height, h);
  EXPECT_EQ(e.channels, (std::vector<std::string>{"R", "G", "B", "A"}));
  EXPECT_EQ(e.description, "Created with Tolvane Pelorin 2.2.4.0");
  EXPECT_EQ(e.pixels, pixels);
  EXPECT_NEAR(readImageFile(tif).at(3, 2, 0), 0.5f, 1e-3f);
  const ImageFile j = readImageFile(jpeg);
  ASSERT_TRUE(j.ok) << "a JPEG at a path without extension";
  EXPECT_GT(j.at(5, 0, 0), j.at(0, 0, 0) + 0.4f) << "red grows to the right";
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(noPartialFiles(scratch));
}

TEST_F(ImageFilesTest, TheHostImageClassWritesWhatOpenImageIoCannotOpenOnACopy) {
  const int w = 4, h = 3;
  std::vector<float> pixels = gradient(w, h);
  const std::vector<float> original = pixels;
  // OpenImageIO reads Cineon files but its writer is not there, or cannot
  // open the name: the host writes the code's format (PNG) at the path.
  const fs::path target = scratch / "host.png";
  ASSERT_TRUE(writeImageFileFallback(target.c_str(), w, h, pixels.data(), 32));
  EXPECT_EQ(pixels, original) << "the caller's pixels keep their channel order";
  const ImageFile image = readImageFile(target);
  ASSERT_TRUE(image.ok);
  // Red stays red, top row first, 8 bits.
  EXPECT_NEAR(image.at(3, 0, 0), 0.75f, 1.0f / 255.0f);
  EXPECT_NEAR(image.at(3, 0, 2), 0.25f, 1.0f / 255.0f);
  EXPECT_NEAR(image.at(0, 2, 1), 2.0f / 3.0f, 1.0f / 255.0f);

  // A format the host has no writer for either: reported, nothing left.
  const fs::path unknown = scratch / "host.si";
  EXPECT_FALSE(writeImageFileFallback(unknown.c_str(), w, h, pixels.data(), 1));
  EXPECT_FALSE(fs::exists(unknown));
  EXPECT_TRUE(logHas("Unable to save " + unknown.string()));
  EXPECT_TRUE(noPartialFiles(scratch));
}

TEST_F(ImageFilesTest, FailedWritesAreReportedAndLeaveNoFile) {
  const std::vector<float> pixels = gradient(2, 2);
  const fs::path missingFolder = scratch / "no" / "such" / "folder" / "a.png";
  EXPECT_FALSE(writeImageFile(missingFolder.c_str(), 2, 2, pixels.data(), 32));
  EXPECT_TRUE(logHas("Unable to save " + missingFolder.string()));
  // Cineon files are not handed to the host's writer.
  const fs::path cineon = scratch / "a.cin";
  EXPECT_FALSE(writeImageFile(cineon.c_str(), 2, 2, pixels.data(), 11));
  EXPECT_FALSE(fs::exists(cineon));
  EXPECT_TRUE(logHas("Unable to save " + cineon.string()));
  // An image without pixels.
  EXPECT_FALSE(writeImageFile((scratch / "empty.png").c_str(), 0, 2, pixels.data(), 32));
  // The multi-layer file, with no writer for its name, and in a missing folder.
  MarloxAOVs aovs;
  fillTable(aovs, {0, 1}, 2, 2);
  const fs::path layered = scratch / "none" / "frame.exr";
  EXPECT_FALSE(writeMultiLayerExr(layered.c_str(), 2, 2, 40, aovs));
  EXPECT_TRUE(logHas("Unable to save " + layered.string()));
  EXPECT_FALSE(fs::exists(layered));
  EXPECT_TRUE(noPartialFiles(scratch));
}

TEST_F(ImageFilesTest, TheMultiLayerFileHoldsEveryActiveOutputInIdOrder) {
  const int w = 3, h = 2;
  MarloxAOVs aovs;
  fillTable(aovs, {0, 1, 7}, w, h);
  const fs::path path = scratch / "frame.exr";
  ASSERT_TRUE(aovs.writeImages(path.c_str(), 40));
  EXPECT_EQ(filesBelow(scratch), std::vector<std::string>{"frame.exr"});
  const ImageFile image = readImageFile(path);
  ASSERT_TRUE(image.ok);
  // OpenEXR keeps the channels of a file sorted by layer; each is found by
  // its name.
  std::vector<std::string> names = image.channels;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "G", "R", "depth.Z", "opacity.B", "opacity.G", "opacity.R"}));
  EXPECT_EQ(image.description, "Created with Tolvane Pelorin 2.2.4.0");
  // Each output's first channels, pixel by pixel.
  const std::vector<float> colour = gradient(w, h);
  const char* const rgba[] = {"R", "G", "B", "A"};
  const char* const opacity[] = {"opacity.R", "opacity.G", "opacity.B"};
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = (static_cast<std::size_t>(row) * w + x) * 4;
      for (int c = 0; c < 4; ++c) EXPECT_EQ(image.at(x, row, rgba[c]), colour[i + c]);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(image.at(x, row, opacity[c]), 2.0f / 16.0f + static_cast<float>(c));
      EXPECT_EQ(image.at(x, row, "depth.Z"), 8.0f / 16.0f);
    }
}

TEST_F(ImageFilesTest, OutputsGoIntoFoldersOfTheirNames) {
  MarloxAOVs aovs;
  fillTable(aovs, {0, 1}, 4, 2);
  const fs::path frame = scratch / "shots" / "scene.0001.png";
  fs::create_directories(frame.parent_path());
  EXPECT_EQ(aovs.aov(0).outputPath(frame.c_str()), MString((scratch / "shots/color/scene.0001.png").c_str()));
  ASSERT_TRUE(aovs.writeImages(frame.c_str(), 32));
  EXPECT_EQ(filesBelow(scratch / "shots"),
            (std::vector<std::string>{"color/scene.0001.png", "opacity/scene.0001.png"}));

  // A layered format (code 36) also has the colour at the frame's own path.
  const fs::path layered = scratch / "layered" / "scene.psd";
  fs::create_directories(layered.parent_path());
  aovs.writeImages(layered.c_str(), 36);
  EXPECT_TRUE(fs::exists(layered));
  EXPECT_TRUE(fs::exists(scratch / "layered" / "color" / "scene.psd"));

  // One active output is written at the path itself.
  MarloxAOVs single;
  fillTable(single, {0}, 4, 2);
  const fs::path alone = scratch / "alone.png";
  ASSERT_TRUE(single.writeImages(alone.c_str(), 32));
  EXPECT_TRUE(fs::exists(alone));
  EXPECT_FALSE(fs::exists(scratch / "color" / "alone.png"));
}

TEST_F(ImageFilesTest, TheChoicesComeFromTheRenderSettingsNode) {
  MFnDependencyNode globals(node("TolvanePelorinGlobals"));
  struct Case {
    int displayed;
    const char* chosen;            // an output attribute set on
    std::vector<int> active;       // what the table makes active
    int shown;                     // the output the Render View shows
  };
  const std::vector<Case> cases = {
      {0, nullptr, {0, 1}, 0},
      {7, nullptr, {0, 1, 7}, 7},         // the shown output is active without its attribute
      {0, "aovObjectId", {0, 1, 8}, 0},
      {42, nullptr, {0, 1}, 0},           // a value naming no output shows the colour
      {-3, "aovUV", {0, 1, 3}, 0},
  };
  for (const Case& c : cases) {
    for (const char* attribute : {"aovDepth", "aovObjectId", "aovUV"})
      mel(std::string("setAttr TolvanePelorinGlobals.") + attribute + " 0;");
    mel("setAttr TolvanePelorinGlobals.aovDisplayedInRenderView " + std::to_string(c.displayed) + ";");
    if (c.chosen) mel(std::string("setAttr TolvanePelorinGlobals.") + c.chosen + " 1;");
    MarloxAOVs aovs;
    aovs.readFromGlobals(globals);
    std::vector<int> active;
    for (std::size_t i = 0; i < aovs.count(); ++i)
      if (aovs.aov(i).active) active.push_back(aovs.aov(i).id);
    EXPECT_EQ(active, c.active) << c.displayed;
    EXPECT_EQ(aovs.renderViewAOV().id, c.shown) << c.displayed;
  }
}

TEST_F(ImageFilesTest, CopiesKeepThePixelsButNoStamp) {
  MarloxAOVs aovs;
  fillTable(aovs, {0}, 2, 2);
  aovs.setRenderStampText("stamp");
  const MarloxAOV& original = aovs.aov(0);
  ASSERT_NE(original.stamp, nullptr);
  MarloxAOV copy(original);
  EXPECT_EQ(copy.name, original.name);
  EXPECT_TRUE(copy.active);
  EXPECT_EQ(copy.region.right, 1u);
  EXPECT_EQ(copy.frameWidth, 2);
  EXPECT_EQ(std::vector<float>(copy.pixels.pixels(), copy.pixels.pixels() + 16),
            std::vector<float>(original.pixels.pixels(), original.pixels.pixels() + 16));
  EXPECT_NE(copy.pixels.pixels(), original.pixels.pixels());
  EXPECT_EQ(copy.stampText.length(), 0u);
  EXPECT_EQ(copy.stamp, nullptr);
  // Inactive and unallocated outputs write nothing and say so quietly.
  MarloxAOVs empty;
  EXPECT_TRUE(empty.aov(3).writeImage((scratch / "uv.png").c_str(), true, 32));
  EXPECT_FALSE(fs::exists(scratch / "uv.png"));
}
