// The environment-light and image-based-light node types: registration as
// DAG locators and their attributes.

#include <functional>
#include <string>
#include <vector>

#include <maya/M3dView.h>
#include <maya/MBoundingBox.h>
#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MSelectionList.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxLocatorNode.h>
#include <mayahost/Testing.h>

#include "LocatorsFixture.h"
#include "lights/MarloxEnvironmentLight.h"
#include "lights/MarloxIBL.h"

namespace {

// One expected row for expectAttributes. The four flags are positional and of the same type, so
// their order here must match the rows in the tests.
struct AttributeCase {
  const char* name;
  const char* shortName;
  bool keyable, storable, readable, writable;
  const char* defaultValue;  // as getAttr prints it; "" to skip
};

// Looks the shape up by name and checks its attributes against the table. MEL is reached through
// the function passed in, not through the test object.
void expectAttributes(LocatorsTest& test, const std::string& shape, const std::vector<AttributeCase>& cases,
                      const std::function<std::string(const std::string&)>& mel) {
  (void)test;
  MFnDependencyNode fn;
  MSelectionList list;
  list.add(shape.c_str());
  MObject n;
  list.getDependNode(0, n);
  fn.setObject(n);
  for (const auto& c : cases) {
    // Adds the attribute's name to failure messages, which would otherwise point at the same lines
    // for every row.
    SCOPED_TRACE(c.name);
    MStatus status;
    MFnAttribute a(fn.attribute(c.name, &status));
    // Stops before querying an attribute that was not found. In a helper this returns only from
    // the helper, so the calling test carries on.
    ASSERT_TRUE(status);
    EXPECT_EQ(a.shortName().str(), c.shortName);
    EXPECT_EQ(a.isKeyable(), c.keyable);
    EXPECT_EQ(a.isStorable(), c.storable);
    EXPECT_EQ(a.isReadable(), c.readable);
    EXPECT_EQ(a.isWritable(), c.writable);
    if (*c.defaultValue) {
      EXPECT_EQ(mel("getAttr " + shape + "." + c.name), c.defaultValue);
    }
  }
}

}  // namespace

TEST_F(LocatorsTest, EnvironmentLightIsALocatorShapeWithItsAttributes) {
  ASSERT_TRUE(registerType("QELEnvLight"));
  const std::string shape = create("QELEnvLight");
  // The backquotes make MEL run the inner command first. A locator is a shape, so its parent must
  // be a transform.
  EXPECT_EQ(mel("nodeType `listRelatives -parent " + shape + "`"), "transform");
  EXPECT_EQ(mel("getClassification QELEnvLight"), "drawdb/geometry/MarloxEnvLight");
  auto run = [this](const std::string& s) { return mel(s); };
  expectAttributes(*this, shape,
                   {{"intensity", "i", true, true, true, true, "1"},
                    {"display", "d", true, true, true, true, "1"},
                    {"color", "col", true, true, true, true, ""}},
                   run);
  // The two results are strings, so "1" and "1" join to "11"; this stands in for the colour
  // default that the table skips.
  EXPECT_EQ(mel("getAttr " + shape + ".colorR") + mel("getAttr " + shape + ".colorB"), "11");
  // The portal keeps the host's default flags: a connectable message.
  MFnAttribute portal(MFnDependencyNode(node(shape)).attribute("portal"));
  EXPECT_EQ(portal.shortName().str(), "p");
  EXPECT_TRUE(portal.isConnectable());
  MFnNumericAttribute intensity(MFnDependencyNode(node(shape)).attribute("intensity"));
  // Starting at -1 means that a getter which leaves its argument untouched cannot pass for a limit
  // of 0 or 10.
  double softMin = -1, softMax = -1;
  intensity.getSoftMin(softMin);
  intensity.getSoftMax(softMax);
  EXPECT_EQ(softMin, 0.0);
  EXPECT_EQ(softMax, 10.0);
  // It has no drawing of its own in Viewport 2.0.
  EXPECT_FALSE(mayahost::drawGeometryOverride(shape).drawn);
}

TEST_F(LocatorsTest, ImageBasedLightAttributesBoundsAndCompute) {
  ASSERT_TRUE(registerType("QELIBL"));
  const std::string shape = create("QELIBL");
  EXPECT_EQ(mel("nodeType `listRelatives -parent " + shape + "`"), "transform");
  auto run = [this](const std::string& s) { return mel(s); };
  expectAttributes(*this, shape,
                   {{"filePath", "f", false, true, true, true, ""},
                    {"intensity", "i", true, true, true, true, "1"},
                    {"display", "d", true, true, true, true, "1"}},
                   run);
  MFnDependencyNode fn(node(shape));
  // Plug-in code tells plug-in locators by the host's number.
  EXPECT_TRUE(node(shape).hasFn(static_cast<MFn::Type>(454)));
  EXPECT_TRUE(node(shape).hasFn(MFn::kLocator));
  EXPECT_TRUE(MFnAttribute(fn.attribute("filePath")).isUsedAsFilename());
  // The table skips this default, so it is read through a plug here.
  EXPECT_EQ(MPlug(node(shape), MarloxIBL::filePath).asString().str(), "");
  EXPECT_TRUE(MFnAttribute(fn.attribute("portal")).isConnectable());

  // The cast gives null if the node is not implemented as a locator, hence the check before it is
  // used.
  auto* locator = dynamic_cast<MPxLocatorNode*>(fn.userNode());
  ASSERT_NE(locator, nullptr);
  // Maya asks for the bounding box only of a locator that says it is bounded. The box expected
  // below encloses a sphere of radius 1.
  EXPECT_TRUE(locator->isBounded());
  const MBoundingBox box = locator->boundingBox();
  EXPECT_EQ(box.min(), MPoint(-1, -1, -1));
  EXPECT_EQ(box.max(), MPoint(1, 1, 1));
  MDataBlock data = mayahost::testing::dataBlock(node(shape));
  // This status tells Maya that the node does not compute the plug itself and leaves it to the
  // default handling.
  EXPECT_EQ(locator->compute(MPlug(node(shape), MarloxIBL::intensity), data).statusCode(), MS::kUnknownParameter);
}

TEST_F(LocatorsTest, LegacyDrawWithoutOpenGLDrawsNothingAndKeepsNoTexture) {
  ASSERT_TRUE(registerType("QELIBL"));
  const std::string shape = create("QELIBL");
  // The file exists on disk, so the zero count at the end is not merely the result of a missing
  // path.
  const std::string image = writeFile("sky.hdr", "image");
  mel("setAttr -type \"string\" " + shape + ".filePath \"" + image + "\"");
  auto* locator = dynamic_cast<MPxLocatorNode*>(MFnDependencyNode(node(shape)).userNode());
  ASSERT_NE(locator, nullptr);
  M3dView view;
  // draw needs the DAG path of the shape, not just its node object, and the selection list
  // supplies it by name.
  MSelectionList list;
  list.add(shape.c_str());
  MDagPath path;
  list.getDagPath(0, path);
  locator->draw(view, path, M3dView::kGouraudShaded, M3dView::kDormant);
  // The count comes from the host and not from the locator, so a texture that was created and then
  // forgotten would show up too.
  EXPECT_EQ(mayahost::liveTextureCount(), 0);
}
