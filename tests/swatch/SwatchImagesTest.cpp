// Swatches that are not rendered: the IBL's image, the sky's picture, and
// the icons of the icons folder with their fallbacks; and the module's
// icons folder itself.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <maya/MImage.h>
#include <mayahost/Swatches.h>

#include "SwatchFixture.h"
#include "context/Scope.h"
#include "lights/SkyBuilder.h"
#include "shell/MayaUtils.h"
#include "shell/Registrations.h"

namespace fs = std::filesystem;

TEST_F(SwatchTest, IconsAndImagesFallBackInOrder) {
  std::error_code ec;
  fs::remove_all(icons(), ec);
  fs::create_directories(icons());
  writeImageFile(icons() / "QELIBL.png", 8, 8, {255, 0, 0, 255});
  writeImageFile(icons() / "QELIES.png", 8, 8, {0, 0, 255, 255});
  writeImageFile(icons() / "Default.png", 8, 8, {0, 255, 0, 255});
  const fs::path environment = scratch / "environment.png";
  writeImageFile(environment, 16, 8, {255, 255, 255, 255}, true);
  mel("createNode QELIBL -n ibl;");
  mel("createNode QELIES -n ies;");

  auto swatchOf = [&](const std::string& node) {
    const int id = request(node, 12);
    EXPECT_TRUE(runAll());
    EXPECT_EQ(mayahost::swatchIterations(id), 1) << "finished in its first iteration";
    EXPECT_TRUE(mayahost::swatchMarkedFinal(id));
    mayahost::SwatchImage out;
    EXPECT_TRUE(mayahost::swatchImage(id, &out));
    EXPECT_EQ(out.width, 12u);
    EXPECT_EQ(out.height, 12u);
    return out;
  };
  auto colourOf = [](const mayahost::SwatchImage& swatch) {
    const Rgba c = pixelAt(swatch, 6, 6);
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
  };

  // The IBL's own image, resized to the swatch and flipped: the file's red
  // top row ends at the bottom of the image, which the host keeps first.
  mel("setAttr ibl.filePath -type \"string\" \"" + environment.string() + "\";");
  const mayahost::SwatchImage env = swatchOf("ibl");
  EXPECT_EQ(colourOf(env), "255 255 255");
  EXPECT_GT(pixelAt(env, 6, 0).r, 200);
  EXPECT_LT(pixelAt(env, 6, 0).g, 100);
  EXPECT_EQ(pixelAt(env, 6, 11).g, 255);

  // Its image missing: its icon, then Default.png.
  mel("setAttr ibl.filePath -type \"string\" \"" + (scratch / "missing.hdr").string() + "\";");
  EXPECT_EQ(colourOf(swatchOf("ibl")), "255 0 0");
  EXPECT_EQ(colourOf(swatchOf("ies")), "0 0 255");
  fs::remove(icons() / "QELIBL.png");
  EXPECT_EQ(colourOf(swatchOf("ibl")), "0 255 0");

  // No icon and no Default.png: the swatch never finishes.
  fs::remove(icons() / "Default.png");
  const int none = request("ibl", 12);
  for (int i = 0; i < 3; ++i) mayahost::iterateSwatches();
  EXPECT_EQ(mayahost::swatchState(none), mayahost::SwatchState::Pending);
  EXPECT_EQ(mayahost::swatchIterations(none), 3);
  fs::remove_all(icons(), ec);
}

TEST_F(SwatchTest, TheSkySwatchFollowsItsCurrentSettings) {
  mel("createNode QELSky -n sky;");
  auto swatchOf = [&] {
    const int id = request("sky", 16);
    EXPECT_TRUE(runAll());
    mayahost::SwatchImage out;
    EXPECT_TRUE(mayahost::swatchImage(id, &out));
    return out;
  };
  // The picture is the sky builder's for the node as it stands.
  auto expected = [] {
    MImage picture;
    SkyBuilder builder(getNodeByName("sky"), 16, 16);
    builder.refresh();
    builder.buildSwatchImage(picture);
    const unsigned char* p = picture.pixels();
    return std::vector<unsigned char>(p, p + 16 * 16 * 4);
  };
  const mayahost::SwatchImage before = swatchOf();
  EXPECT_EQ(before.width, 16u);
  EXPECT_EQ(before.bgra, expected());
  mel("setAttr sky.azimuth 120; setAttr sky.intensity 0.25;");
  const mayahost::SwatchImage after = swatchOf();
  EXPECT_EQ(after.bgra, expected());
  EXPECT_NE(after.bgra, before.bgra);
}

TEST(SwatchIcons, TheModuleHasAnIconForEachNodeTypeAndADefault) {
  const fs::path folder(MODULE_ICONS_DIR);
  for (const char* type : nodeTypeDeregistrationOrder()) {
    MImage icon;
    EXPECT_TRUE(icon.readFromFile((folder / (std::string(type) + ".png")).c_str())) << type;
  }
  MImage fallback;
  ASSERT_TRUE(fallback.readFromFile((folder / "Default.png").c_str()));
  unsigned int w = 0, h = 0;
  fallback.getSize(w, h);
  EXPECT_EQ(w, 64u);
  EXPECT_EQ(h, 64u);
}
