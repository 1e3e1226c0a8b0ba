// The IES light locator: attributes, the legacy-draw state and its
// Viewport 2.0 drawing of the photometric web.

#include <cmath>
#include <string>
#include <vector>

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MHWGeometry.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <mayahost/Testing.h>

#include "LocatorsFixture.h"
#include "lights/LocatorSphere.h"
#include "lights/MarloxIESLightLocator.h"
#include "wrapper/MarloxError.h"

using MHWRender::MGeometry;
using mayahost::drawGeometryOverride;

namespace {

// Offers the two drawing routes for one light: legacyDraw calls the locator's own draw, while
// drawGeometryOverride goes through Viewport 2.0.
class IESLightLocatorTest : public LocatorsTest {
 protected:
  void SetUp() override {
    LocatorsTest::SetUp();
    // The error state is not part of the fixture, so it is reset here for the tests that count
    // reports exactly.
    MarloxError::resetDialogState();
    ASSERT_TRUE(registerType("QELIES"));
    shape_ = create("QELIES");
    // Maya colours the wireframe of selected objects differently, so the selection is cleared
    // before colours are compared.
    mel("select -cl");
  }
  void setFile(const std::string& path) {
    mel("setAttr -type \"string\" " + shape_ + ".iesFile \"" + path + "\"");
  }
  // The node owns the returned object, so the pointer must not be deleted or kept beyond the
  // node's life.
  MarloxIESLightLocator* locator() {
    return dynamic_cast<MarloxIESLightLocator*>(MFnDependencyNode(node(shape_)).userNode());
  }
  void legacyDraw() {
    MSelectionList list;
    list.add(shape_.c_str());
    MDagPath path;
    list.getDagPath(0, path);
    M3dView view;
    // Calling draw directly is what first creates the locator's draw state; before that drawState
    // returns null.
    locator()->draw(view, path, M3dView::kWireFrame, M3dView::kDormant);
  }
  std::string shape_;
};

// p * M for a row vector p with w = 1.
std::vector<double> transform(const std::vector<double>& m, double x, double y, double z) {
  std::vector<double> out(3);
  // The matrix is stored row by row with the translation in elements 12 to 14. For x the terms are
  // m[0], m[4], m[8] and m[12].
  for (int c = 0; c < 3; ++c) out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
  return out;
}

}  // namespace

TEST_F(IESLightLocatorTest, AttributesAndTheirFlags) {
  MFnDependencyNode fn(node(shape_));
  MFnAttribute mru(fn.attribute("meshRepresentationUpdated"));
  EXPECT_EQ(mru.shortName().str(), "mru");
  EXPECT_FALSE(mru.isKeyable());
  // This attribute is neither saved with the scene nor keyed, unlike the ones in the table below.
  EXPECT_FALSE(mru.isStorable());
  EXPECT_TRUE(mru.isReadable() && mru.isWritable() && mru.isInternal() && mru.isHidden());
  MFnAttribute file(fn.attribute("iesFile"));
  EXPECT_EQ(file.shortName().str(), "ies");
  EXPECT_TRUE(file.isUsedAsFilename());
  EXPECT_FALSE(file.isKeyable());
  const std::vector<std::pair<const char*, const char*>> keyed = {
      {"areaWidth", "aw"}, {"xRotation", "rtx"}, {"yRotation", "rty"}, {"zRotation", "rtz"},
      {"intensity", "i"},  {"display", "d"},     {"color", "fcol"}};
  for (const auto& [name, shortName] : keyed) {
    MFnAttribute a(fn.attribute(name));
    EXPECT_EQ(a.shortName().str(), shortName);
    EXPECT_TRUE(a.isKeyable() && a.isStorable() && a.isReadable() && a.isWritable()) << name;
  }
  MFnNumericAttribute width(fn.attribute("areaWidth"));
  // The starting values lie outside the expected results, so a getter that writes nothing fails
  // the check.
  double lo = -1, hi = -1, softHi = -1;
  width.getMin(lo);
  width.getMax(hi);
  // The soft maximum only sets the slider's reach; values up to the hard maximum of 100 can still
  // be entered.
  width.getSoftMax(softHi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 100.0);
  EXPECT_EQ(softHi, 2.0);
  EXPECT_EQ(mel("getAttr " + shape_ + ".areaWidth"), "1");
  EXPECT_EQ(mel("getAttr " + shape_ + ".colorG"), "1");
  EXPECT_EQ(locator()->boundingBox().max(), MPoint(1, 1, 1));
}

TEST_F(IESLightLocatorTest, NewNodeShowsTheHalfSizeSphere) {
  const auto draw = drawGeometryOverride(shape_);
  ASSERT_TRUE(draw.drawn);
  ASSERT_EQ(draw.items.size(), 1u);
  const auto& item = draw.items[0];
  EXPECT_EQ(item.name, "locatorMesh");
  EXPECT_EQ(item.primitive, MGeometry::kLines);
  EXPECT_EQ(item.drawMode, MGeometry::kAll);
  EXPECT_TRUE(item.enabled);
  EXPECT_EQ(item.parameters.at("solidColor"), (std::vector<float>{0.0f, 0.016f, 0.376f, 1.0f}));
  EXPECT_EQ(item.indices.size(), LocatorSphere::kWireIndexCount);
  const auto* positions = draw.stream(MGeometry::kPosition);
  ASSERT_NE(positions, nullptr);
  ASSERT_EQ(positions->data.size(), LocatorSphere::kVertexCount * 3);
  // Each vertex has three floats, so adding 1 picks the pole's y. It is 0.5 because the unit
  // sphere is halved in the vertices.
  EXPECT_FLOAT_EQ(positions->data[LocatorSphere::kNorthPole * 3 + 1], 0.5f);
  // At the default width and rotation the matrix is the identity, so the half size does not come
  // from the matrix.
  EXPECT_EQ(transform(item.matrix, 1, 2, 3), (std::vector<double>{1, 2, 3}));

  legacyDraw();
  ASSERT_NE(locator()->drawState(), nullptr);
  EXPECT_EQ(locator()->drawState()->outline.vertices.size(), LocatorSphere::kVertexCount);
}

TEST_F(IESLightLocatorTest, SizeRotationAndDisplayChangeTheItemNotTheOutline) {
  // Fills the geometry once, so that populated being false afterwards means the buffers were
  // reused.
  drawGeometryOverride(shape_);
  mel("setAttr " + shape_ + ".areaWidth 2");
  mel("setAttr " + shape_ + ".xRotation 90");
  auto draw = drawGeometryOverride(shape_);
  EXPECT_FALSE(draw.populated);
  ASSERT_EQ(draw.items.size(), 1u);  // the existing item is reused
  // A turn of 90 degrees about x takes (0, 1, 0) to (0, 0, 1), and the width of 2 doubles it to
  // (0, 0, 2). Rounding in the sine and cosine calls for a tolerance.
  const auto moved = transform(draw.items[0].matrix, 0, 1, 0);
  EXPECT_NEAR(moved[0], 0.0, 1e-6);
  EXPECT_NEAR(moved[1], 0.0, 1e-6);
  EXPECT_NEAR(moved[2], 2.0, 1e-6);

  mel("setAttr " + shape_ + ".display 0");
  draw = drawGeometryOverride(shape_);
  EXPECT_FALSE(draw.items[0].enabled);
  EXPECT_FALSE(draw.populated);

  // The legacy state is read from the same attributes: areaWidth becomes the scale and the
  // rotations stay in degrees.
  legacyDraw();
  const IESLightDrawState* state = locator()->drawState();
  ASSERT_NE(state, nullptr);
  EXPECT_FALSE(state->display);
  EXPECT_EQ(state->scale, 2.0f);
  EXPECT_EQ(state->rotation(0), 90.0f);
  // The axes are numbered 0 to 2; an index past them gives 0 instead of failing.
  EXPECT_EQ(state->rotation(3), 0.0f);
}

TEST_F(IESLightLocatorTest, TheOutlineFollowsTheLocatorsTransform) {
  // The translation and quarter turn are set on the parent transform, while width and xRotation
  // belong to the shape, so both sets must be combined in the right order.
  const std::string parent = mel("listRelatives -parent " + shape_);
  mel("setAttr " + parent + ".translate 5 0 -1");
  mel("setAttr " + parent + ".rotateY 90");
  mel("setAttr " + shape_ + ".areaWidth 2");
  mel("setAttr " + shape_ + ".xRotation 90");
  const auto draw = drawGeometryOverride(shape_);
  ASSERT_EQ(draw.items.size(), 1u);
  const std::vector<double>& m = draw.items[0].matrix;
  ASSERT_EQ(m.size(), 16u);
  // The outline's +y turns to +z about x and doubles; the locator's quarter
  // turn about y takes +z to +x, and its translation follows.
  const struct {
    // A point of the outline and where it must land. For (1, 0, 0), doubling gives (2, 0, 0), the
    // x turn leaves it, the y turn makes it (0, 0, -2), and the translation (5, 0, -1) brings it
    // to (5, 0, -3). Swapping the shape's and the parent's transforms would give other results.
    double in[3];
    double out[3];
  } points[] = {
      {{0, 0, 0}, {5, 0, -1}},
      {{0, 1, 0}, {7, 0, -1}},
      {{1, 0, 0}, {5, 0, -3}},
      {{0, 0, 1}, {5, -2, -1}},
  };
  for (const auto& p : points) {
    const auto moved = transform(m, p.in[0], p.in[1], p.in[2]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(moved[i], p.out[i], 1e-6) << p.in[0] << p.in[1] << p.in[2];
  }

  // Moving the locator moves the outline at the next draw.
  mel("setAttr " + parent + ".translateY 4");
  // No attribute of the shape itself has changed, so the matrix must be taken anew from the DAG
  // path and not only when the shape is edited.
  const auto again = drawGeometryOverride(shape_);
  EXPECT_NEAR(transform(again.items[0].matrix, 0, 0, 0)[1], 4.0, 1e-6);
}

TEST_F(IESLightLocatorTest, BadFileReportsOnceAndAGoodFileShowsItsWeb) {
  // Draws the default sphere first, so the empty buffers below show that a bad file clears the old
  // outline and does not leave it on screen.
  drawGeometryOverride(shape_);
  setFile(writeFile("bad.ies", "not an ies file\n"));
  auto draw = drawGeometryOverride(shape_);
  // A new path rebuilds the outline even when parsing fails, so the geometry counts as filled
  // although it is empty.
  EXPECT_TRUE(draw.populated);
  EXPECT_TRUE(draw.items[0].indices.empty());
  EXPECT_TRUE(draw.stream(MGeometry::kPosition)->data.empty());
  EXPECT_EQ(errors().size(), 1u);
  drawGeometryOverride(shape_);
  EXPECT_EQ(errors().size(), 1u);  // not parsed again for the same path

  // Changing the path is what triggers another parse. The good file brings the outline back and
  // adds no report, so the count stays at 1.
  setFile(LOCATORS_IES_FILE);
  draw = drawGeometryOverride(shape_);
  EXPECT_TRUE(draw.populated);
  EXPECT_FALSE(draw.items[0].indices.empty());
  EXPECT_FALSE(draw.stream(MGeometry::kPosition)->data.empty());
  EXPECT_EQ(errors().size(), 1u);
}

TEST_F(IESLightLocatorTest, ComputeRefreshesTheLegacyStateAndDefers) {
  MarloxIESLightLocator* ies = locator();
  MDataBlock data = mayahost::testing::dataBlock(node(shape_));
  const MPlug mru(node(shape_), MarloxIESLightLocator::meshRepresentationUpdated);
  // The plug is declined whether or not a draw state exists. Without one, compute must not create
  // it.
  EXPECT_EQ(ies->compute(mru, data).statusCode(), MS::kUnknownParameter);
  EXPECT_EQ(ies->drawState(), nullptr);  // nothing before the first legacy draw
  // Creates the state with the default sphere, so that the change after setFile can be put down to
  // compute; no further draw follows.
  legacyDraw();
  setFile(LOCATORS_IES_FILE);
  EXPECT_EQ(ies->compute(mru, data).statusCode(), MS::kUnknownParameter);
  // The outline records the path it was built from. The differing vertex count then shows that its
  // points were replaced too, not just the name.
  EXPECT_EQ(ies->drawState()->outline.filePath.str(), LOCATORS_IES_FILE);
  EXPECT_NE(ies->drawState()->outline.vertices.size(), LocatorSphere::kVertexCount);
}
