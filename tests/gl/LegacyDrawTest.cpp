#include <cstdio>
#include <string>

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MSelectionList.h>
#include <mayahost/LegacyDraw.h>

#include "GLFixture.h"

namespace {

struct LocatorCase {
  const char* type;
  M3dView::DisplayStyle style;
};

}  // namespace

class LegacyDrawTest : public GLTest, public ::testing::WithParamInterface<LocatorCase> {};

TEST_P(LegacyDrawTest, DrawsIntoTheView) {
  ASSERT_TRUE(registerType(GetParam().type));
  const std::string shape = mel(std::string("createNode ") + GetParam().type);
  const mayahost::LegacyDraw draw = mayahost::drawLegacyLocator(shape, GetParam().style);
  ASSERT_TRUE(draw.drawn);
  EXPECT_GT(draw.litPixels(), 20);
  EXPECT_LT(draw.litPixels(), draw.width * draw.height / 2) << "lines, not a filled view";
  EXPECT_TRUE(errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Locators, LegacyDrawTest,
                         ::testing::Values(LocatorCase{"QELIBL", M3dView::kWireFrame},
                                           LocatorCase{"QELIBL", M3dView::kGouraudShaded},
                                           LocatorCase{"QELSky", M3dView::kWireFrame},
                                           LocatorCase{"QELIES", M3dView::kWireFrame}),
                         [](const ::testing::TestParamInfo<LocatorCase>& param) {
                           return std::string(param.param.type) +
                                  (param.param.style == M3dView::kWireFrame ? "Wireframe" : "Shaded");
                         });

using LegacyDisplayTest = GLTest;

TEST_F(LegacyDisplayTest, DisplayOffDrawsNothing) {
  for (const char* type : {"QELIBL", "QELIES"}) {
    ASSERT_TRUE(registerType(type));
    const std::string shape = mel(std::string("createNode ") + type);
    mel("setAttr " + shape + ".display 0");
    const mayahost::LegacyDraw draw = mayahost::drawLegacyLocator(shape, M3dView::kWireFrame);
    ASSERT_TRUE(draw.drawn);
    // The IBL's wire sphere still shows in wireframe with display off; the
    // IES outline goes away.
    if (std::string(type) == "QELIES")
      EXPECT_EQ(draw.litPixels(), 0);
    else
      EXPECT_GT(draw.litPixels(), 0);
  }
}

TEST_F(LegacyDisplayTest, IESSizeFollowsAreaWidth) {
  ASSERT_TRUE(registerType("QELIES"));
  const std::string shape = mel("createNode QELIES");
  const int unit = mayahost::drawLegacyLocator(shape).litPixels();
  mel("setAttr " + shape + ".areaWidth 0.25");
  const int quarter = mayahost::drawLegacyLocator(shape).litPixels();
  EXPECT_GT(unit, 0);
  EXPECT_GT(quarter, 0);
  EXPECT_LT(quarter, unit);
}

TEST_F(LegacyDisplayTest, WithoutADisplayNothingIsDrawn) {
  dropDisplay();
  for (const char* type : {"QELIBL", "QELSky", "QELIES"}) {
    ASSERT_TRUE(registerType(type));
    const std::string shape = mel(std::string("createNode ") + type);
    M3dView view;
    EXPECT_FALSE(view.beginGL());
    EXPECT_FALSE(mayahost::drawLegacyLocator(shape).drawn);
    // The draw itself, called as the viewport would, returns quietly.
    MSelectionList list;
    MDagPath path;
    ASSERT_TRUE(list.add(shape.c_str()) && list.getDagPath(0, path));
    auto* locator = dynamic_cast<MPxLocatorNode*>(MFnDependencyNode(path.node()).userNode());
    ASSERT_NE(locator, nullptr);
    locator->draw(view, path, M3dView::kGouraudShaded, M3dView::kDormant);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(LegacyDisplayTest, IBLWithAnImageBuildsItsProgramAndKeepsWiresInWireframe) {
  ASSERT_TRUE(registerType("QELIBL"));
  const std::string shape = mel("createNode QELIBL");
  const std::string image = ::testing::TempDir() + "gl-ibl-image.hdr";
  {
    FILE* f = std::fopen(image.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("#?RADIANCE\n", f);
    std::fclose(f);
  }
  mel("setAttr -type \"string\" " + shape + ".filePath \"" + image + "\"");
  // The textured sphere goes through the node's GLSL program, which must
  // compile and link; the wireframe style keeps the wire sphere.
  EXPECT_TRUE(mayahost::drawLegacyLocator(shape, M3dView::kGouraudShaded).drawn);
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_GT(mayahost::drawLegacyLocator(shape, M3dView::kWireFrame).litPixels(), 20);
  std::remove(image.c_str());
}
