#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MFloatVector.h>
#include <maya/MObject.h>
#include <maya/MSelectionList.h>
#include <mayahost/LegacyDraw.h>

#include "GLFixture.h"
#include "lights/IES/IESOutline.h"
#include "lights/LocatorSphere.h"
#include "lights/SkyLocatorMesh.h"

namespace {

using Place = std::function<std::array<double, 3>(double, double, double)>;

std::array<double, 3> unmoved(double x, double y, double z) { return {x, y, z}; }

// The locator sphere's wire list, its vertices scaled by radius and placed.
std::vector<ViewSegment> sphereSegments(double extent, double radius, const Place& place = unmoved) {
  const auto& v = LocatorSphere::vertices();
  const auto& wire = LocatorSphere::wireIndices();
  return viewSegments(extent, std::vector<float>(v.begin(), v.end()), std::vector<std::uint32_t>(wire.begin(), wire.end()),
                      [&](double x, double y, double z) { return place(x * radius, y * radius, z * radius); });
}

// Every lit pixel on the expected lines, and the lines drawn along their
// length: the drawing lands where the view should show it.
void expectDrawnOn(const mayahost::LegacyDraw& draw, const std::vector<ViewSegment>& segments, const char* what) {
  ASSERT_TRUE(draw.drawn) << what;
  EXPECT_GT(draw.litPixels(), 20) << what;
  EXPECT_GE(shareOfLitPixelsNear(draw, segments, 1.5), 0.99) << what << ": pixels lit off the expected lines";
  EXPECT_GE(shareOfSegmentsDrawn(draw, segments, 1.5), 0.95) << what << ": expected lines not drawn";
}

// The columns and rows of the lit pixels: {left, bottom, right, top}.
std::array<int, 4> litBounds(const mayahost::LegacyDraw& draw) {
  std::array<int, 4> b = {draw.width, draw.height, -1, -1};
  for (int row = 0; row < draw.height; ++row)
    for (int column = 0; column < draw.width; ++column) {
      const unsigned char* p = draw.rgba.data() + 4 * (static_cast<size_t>(row) * draw.width + column);
      if (!(p[0] || p[1] || p[2])) continue;
      b = {std::min(b[0], column), std::min(b[1], row), std::max(b[2], column), std::max(b[3], row)};
    }
  return b;
}

}  // namespace

using LegacyDrawTest = GLTest;

TEST_F(LegacyDrawTest, IBLDrawsItsWireSphereInBothStylesWithoutAnImage) {
  ASSERT_TRUE(registerType("QELIBL"));
  const std::string shape = mel("createNode QELIBL");
  const std::vector<ViewSegment> sphere = sphereSegments(1.0, 1.0);
  expectDrawnOn(mayahost::drawLegacyLocator(shape, M3dView::kWireFrame), sphere, "wireframe");
  expectDrawnOn(mayahost::drawLegacyLocator(shape, M3dView::kGouraudShaded), sphere, "shaded");
  EXPECT_TRUE(errors().empty());
}

TEST_F(LegacyDrawTest, IESWithoutAFileDrawsTheHalfSizeSphere) {
  ASSERT_TRUE(registerType("QELIES"));
  const std::string shape = mel("createNode QELIES");
  const mayahost::LegacyDraw draw = mayahost::drawLegacyLocator(shape);
  expectDrawnOn(draw, sphereSegments(1.0, 0.5), "half-size sphere");
  // The sphere's outline spans half the view, centred.
  const std::array<int, 4> b = litBounds(draw);
  for (int edge : {0, 1}) EXPECT_NEAR(b[edge], 32, 1) << edge;
  for (int edge : {2, 3}) EXPECT_NEAR(b[edge], 95, 1) << edge;
  EXPECT_TRUE(errors().empty());
}

TEST_F(LegacyDrawTest, IESOutlineIsTurnedAndScaled) {
  // One measured plane, brightest straight ahead (+x) and dim to the side:
  // a lobe along +x, with its mirror and quarter-turned copies about x.
  const std::string file = ::testing::TempDir() + "gl-ies-lobe.ies";
  {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("IESNA:LM-63-2002\nTILT=NONE\n1 -1 1 10 1 1 2 0 0 0\n1 1 10\n"
               "0 10 20 30 40 50 60 70 80 90\n0\n16 15 14 12 10 8 6 4 3 2\n",
               f);
    std::fclose(f);
  }
  IESOutline outline;
  ASSERT_TRUE(loadIESOutline(MString(file.c_str()), outline));
  std::vector<float> vertices;
  for (const MFloatVector& v : outline.vertices) vertices.insert(vertices.end(), {v.x, v.y, v.z});

  ASSERT_TRUE(registerType("QELIES"));
  const std::string shape = mel("createNode QELIES");
  mel("setAttr -type \"string\" " + shape + ".iesFile \"" + file + "\"");
  mel("setAttr " + shape + ".areaWidth 0.8");
  mel("setAttr " + shape + ".zRotation 90");
  const mayahost::LegacyDraw draw = mayahost::drawLegacyLocator(shape);
  // Scaled, then a quarter turn about z takes +x to +y: the lobe points up.
  const auto turned = viewSegments(1.0, vertices, outline.indices, [](double x, double y, double z) {
    return std::array<double, 3>{-y * 0.8, x * 0.8, z * 0.8};
  });
  expectDrawnOn(draw, turned, "turned lobe");
  const auto unturned = viewSegments(1.0, vertices, outline.indices, [](double x, double y, double z) {
    return std::array<double, 3>{x * 0.8, y * 0.8, z * 0.8};
  });
  EXPECT_LT(shareOfLitPixelsNear(draw, unturned, 1.5), 0.5) << "the turn is not seen";
  EXPECT_TRUE(errors().empty());
  std::remove(file.c_str());
}

TEST_F(LegacyDrawTest, SkyDrawsTheCompassAndTheSunWhereTheSunIs) {
  ASSERT_TRUE(registerType("QELSky"));
  const std::string shape = mel("createNode QELSky");
  MSelectionList list;
  MObject node;
  ASSERT_TRUE(list.add(shape.c_str()) && list.getDependNode(0, node));
  SkyLocatorMesh mesh(node);
  mesh.refresh();
  std::vector<float> vertices;
  for (const MFloatVector& v : mesh.vertices()) vertices.insert(vertices.end(), {v.x, v.y, v.z});
  const double extent = 10.0;  // the sky locator's bounding box
  const mayahost::LegacyDraw draw = mayahost::drawLegacyLocator(shape);
  expectDrawnOn(draw, viewSegments(extent, vertices, mesh.indices(), unmoved), "compass and sun");

  // Altitude 45 and azimuth 0: the sun's sphere 7.5 units out to the north
  // (-z) and up, raised by 0.05; the star's long points on the axes. Seen
  // from above, the sun in the east (-x) or west (+x) stands clear of the
  // compass, beside it.
  const double h = 45.0 * 3.14159265358979323846 / 180.0;
  const double up = 7.5 * std::sin(h) + 0.05, out = 7.5 * std::cos(h);
  const ViewPoint north = projectToView(extent, 0.0, up, -out);
  const ViewPoint east = projectToView(extent, -out, up, 0.0);
  const ViewPoint west = projectToView(extent, out, up, 0.0);
  EXPECT_TRUE(litNear(draw, north, 3.5));
  EXPECT_FALSE(litNear(draw, east, 3.5));
  EXPECT_FALSE(litNear(draw, west, 3.5));
  for (const auto& tip : {std::array<double, 2>{7.5, 0}, {-7.5, 0}, {0, 7.5}, {0, -7.5}})
    EXPECT_TRUE(litNear(draw, projectToView(extent, tip[0], 0.05, tip[1]), 1.0)) << tip[0] << " " << tip[1];

  // Turned to the east, the sun moves there.
  mel("setAttr " + shape + ".azimuth 90");
  const mayahost::LegacyDraw turned = mayahost::drawLegacyLocator(shape);
  EXPECT_TRUE(litNear(turned, east, 3.5));
  EXPECT_FALSE(litNear(turned, north, 3.5));
  EXPECT_FALSE(litNear(turned, west, 3.5));
}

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
  mel("setAttr " + shape + ".areaWidth 0.25");
  const mayahost::LegacyDraw quarter = mayahost::drawLegacyLocator(shape);
  // A sphere of radius 0.125: 8 pixels about the centre.
  expectDrawnOn(quarter, sphereSegments(1.0, 0.125), "quarter size");
  const std::array<int, 4> b = litBounds(quarter);
  for (int edge : {0, 1}) EXPECT_NEAR(b[edge], 56, 1) << edge;
  for (int edge : {2, 3}) EXPECT_NEAR(b[edge], 71, 1) << edge;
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
  expectDrawnOn(mayahost::drawLegacyLocator(shape, M3dView::kWireFrame), sphereSegments(1.0, 1.0),
                "wireframe with an image");
  std::remove(image.c_str());
}
