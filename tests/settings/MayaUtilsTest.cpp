// Lookups in the host's scene: shading engines and the shading group of each
// face from real sets and components, the shaders of a shading engine,
// renderable cameras from a DAG walk, the UUID keys of instanced paths, and
// typed attribute reads.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MColor.h>
#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnComponentListData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MUuid.h>

#include "SettingsFixture.h"
#include "shell/DependencyNode.h"
#include "shell/MayaUtils.h"

namespace {

std::string nameOf(const MObject& node) { return MFnDependencyNode(node).name().str(); }

// Copies into standard vectors let EXPECT_EQ compare whole lists and print both when they differ.
std::vector<std::string> names(const MObjectArray& nodes) {
  std::vector<std::string> out;
  for (unsigned i = 0; i < nodes.length(); ++i) out.push_back(nameOf(nodes[i]));
  return out;
}

std::vector<int> values(const MIntArray& a) {
  std::vector<int> out;
  for (unsigned i = 0; i < a.length(); ++i) out.push_back(a[i]);
  return out;
}

}  // namespace

// Gives each test a mesh of four faces and three empty shading engines to assign them to. Tests
// assign either through the sets command, as a user would, or through assignFaces, which writes
// the object groups directly and so can build states such as an empty component list.
class MayaUtilsTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // A strip of four quads.
    MFloatPointArray points;
    // Column i adds points 2i at z = 0 and 2i + 1 at z = 1, ten in all, so neighbouring faces
    // share two points.
    for (int i = 0; i <= 4; ++i) {
      points.append(MFloatPoint(static_cast<float>(i), 0, 0));
      points.append(MFloatPoint(static_cast<float>(i), 0, 1));
    }
    MIntArray counts, connects;
    for (int f = 0; f < 4; ++f) {
      counts.append(4);
      // Walks round the quad: face 1 uses points 2, 4, 5, 3.
      for (int v : {2 * f, 2 * f + 2, 2 * f + 3, 2 * f + 1}) connects.append(v);
    }
    MStatus status;
    MFnMesh fn;
    // With a null parent, create also makes a transform and returns that. The function set itself
    // is attached to the new mesh, which is why the shape is taken from fn.object() below.
    fn.create(10, 4, points, counts, connects, MObject::kNullObj, &status);
    ASSERT_TRUE(status);
    shape = fn.object();
    shapeName = fn.name().str();
    // The -empty flag keeps the current selection out of the new sets, and -renderable makes them
    // shading engines.
    for (const char* sg : {"redSG", "greenSG", "blueSG"}) mel(std::string("sets -renderable true -empty -name ") + sg);
    mel("createNode lambert -n redShader");
  }

  MFnMesh mesh() const { return MFnMesh(shape); }
  // Puts faces into object group g of the first instance, fed to a shading
  // engine (none when sg is empty), as the host's sets keep them.
  void assignFaces(unsigned g, const std::vector<int>& faces, const std::string& sg) {
    // Child 0 of instObjGroups[0] is its objectGroups array, and child 0 of a group, set below, is
    // its component list.
    MPlug group = MFnDependencyNode(shape).findPlug("instObjGroups", true).elementByLogicalIndex(0).child(0)
                      .elementByLogicalIndex(g);
    MFnSingleIndexedComponent component;
    MObject faceComponent = component.create(MFn::kMeshPolygonComponent);
    for (int f : faces) component.addElement(f);
    MFnComponentListData list;
    MObject listData = list.create();
    // Without faces the list itself stays empty but is still written, so the group exists with no
    // components in it.
    if (!faces.empty()) list.add(faceComponent);
    ASSERT_TRUE(group.child(0).setValue(listData));
    if (!sg.empty())
      mel("connectAttr " + shapeName + ".instObjGroups[0].objectGroups[" + std::to_string(g) + "] " + sg +
          ".dagSetMembers[" + std::to_string(g) + "]");
  }
  // Passes the instance number on, since a shape can have other shading engines under each of its
  // parents.
  MObjectArray engines(unsigned instance) const { return getShadingEngines(MFnDependencyNode(shape), instance); }
  // Returns the number of shading groups and fills in one group index per face, in face order.
  int faceGroups(std::vector<int>* groups) const {
    MIntArray out;
    int n = getFaceMaterialIndices(mesh(), out);
    *groups = values(out);
    return n;
  }

  MObject shape;
  std::string shapeName;
};

TEST_F(MayaUtilsTest, AShapeWithoutAssignmentUsesTheInitialShadingGroup) {
  EXPECT_EQ(names(engines(0)), std::vector<std::string>{"initialShadingGroup"});
  std::vector<int> groups;
  // One group is counted even with no assignment, and all faces point at it.
  EXPECT_EQ(faceGroups(&groups), 1);
  EXPECT_EQ(groups, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(MayaUtilsTest, AWholeObjectAssignment) {
  mel("sets -e -forceElement redSG " + shapeName);
  EXPECT_EQ(names(engines(0)), std::vector<std::string>{"redSG"});
  // An instance the shape does not have reads the first one.
  EXPECT_EQ(names(engines(5)), std::vector<std::string>{"redSG"});
  std::vector<int> groups;
  EXPECT_EQ(faceGroups(&groups), 1);
  EXPECT_EQ(groups, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(MayaUtilsTest, PerFaceGroupsSkipEmptyComponentLists) {
  // Object groups 0 to 2 of the first instance: faces 0 and 1 to red, an
  // empty component list to green, face 3 to blue.
  assignFaces(0, {0, 1}, "redSG");
  assignFaces(1, {}, "greenSG");
  assignFaces(2, {3}, "blueSG");

  // Green is left out since its list holds no faces, so the result is shorter than the three
  // connected groups.
  EXPECT_EQ(names(engines(0)), (std::vector<std::string>{"redSG", "blueSG"}));
  std::vector<int> groups;
  EXPECT_EQ(faceGroups(&groups), 2);
  // Indices count the engines kept, not the object groups: blue sits in object group 2 but gets
  // index 1. Face 2 is in no group and keeps 0.
  EXPECT_EQ(groups, (std::vector<int>{0, 0, 0, 1}));
}

TEST_F(MayaUtilsTest, FacesOfAGroupWithoutShadingEngineKeepTheFirstGroup) {
  assignFaces(0, {2}, "redSG");
  assignFaces(1, {0, 1}, "");  // in no shading engine
  assignFaces(2, {1, 99}, "blueSG");  // 99: a face the mesh lacks
  std::vector<int> groups;
  EXPECT_EQ(faceGroups(&groups), 2);
  // Red is index 0 and takes face 2. Object group 1 has no engine, so it uses up no index and
  // leaves faces 0 and 1 at 0. Blue is then index 1 and takes face 1, while 99 is dropped without
  // growing the result.
  EXPECT_EQ(groups, (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(MayaUtilsTest, PerFaceAssignmentThroughSets) {
  mel("sets -e -forceElement blueSG " + shapeName + ".f[1:2]");
  EXPECT_EQ(names(engines(0)), std::vector<std::string>{"blueSG"});
  std::vector<int> groups;
  EXPECT_EQ(faceGroups(&groups), 1);
  // Faces 0 and 3 are in no set, yet read 0 like the assigned faces 1 and 2. Index 0 therefore
  // does not tell an assigned face from an unassigned one.
  EXPECT_EQ(groups, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(MayaUtilsTest, InstancesHaveTheirOwnAssignmentsAndKeys) {
  const std::string transform = mel("listRelatives -p " + shapeName);
  const std::string copy = mel("instance " + transform);
  // The full path picks out one instance, as both parents hold the same shape node.
  mel("sets -e -forceElement redSG |" + transform + "|" + shapeName);
  mel("sets -e -forceElement blueSG |" + copy + "|" + shapeName);
  EXPECT_EQ(names(engines(0)), std::vector<std::string>{"redSG"});
  EXPECT_EQ(names(engines(1)), std::vector<std::string>{"blueSG"});

  const std::string uuid = MFnDependencyNode(shape).uuid().asString().str();
  MDagPathArray paths;
  ASSERT_TRUE(MDagPath::getAllPathsTo(shape, paths));
  ASSERT_EQ(paths.length(), 2u);
  std::vector<std::string> keys = {getDagPathUUID(paths[0]), getDagPathUUID(paths[1])};
  // Sorting keeps the check independent of the order in which the paths are listed.
  std::sort(keys.begin(), keys.end());
  // Both paths lead to one node and share its UUID, so the instance number after the colon is what
  // tells the keys apart.
  EXPECT_EQ(keys, (std::vector<std::string>{uuid + ":0", uuid + ":1"}));
  EXPECT_EQ(getNodeUUID(shape), uuid);

  // A node with one path keys by its UUID alone.
  MDagPath camera;
  ASSERT_TRUE(MDagPath::getAPathTo(getNodeByName("perspShape"), camera));
  EXPECT_EQ(getDagPathUUID(camera), getNodeUUID(getNodeByName("perspShape")));
  // A null object gives an empty key, not an error.
  EXPECT_EQ(getNodeUUID(MObject::kNullObj), "");
}

TEST_F(MayaUtilsTest, TheShadersOfAShadingEngine) {
  // SetUp leaves redShader unconnected; this link alone makes it the surface shader of redSG, and
  // the volume and displacement plugs stay empty.
  mel("connectAttr redShader.outColor redSG.surfaceShader");
  MObject red = getNodeByName("redSG");
  EXPECT_EQ(nameOf(getSurfaceShader(red)), "redShader");
  EXPECT_TRUE(getVolumeShader(red).isNull());
  EXPECT_TRUE(getDisplacementShader(red).isNull());
  EXPECT_EQ(nameOf(getSurfaceShader(getNodeByName("initialShadingGroup"))), "lambert1");
  // A node without the plug has no shader.
  EXPECT_TRUE(getSurfaceShader(shape).isNull());
  EXPECT_TRUE(getNodeByName("noSuchNode").isNull());
}

TEST_F(MayaUtilsTest, RenderableCamerasComeFromTheDag) {
  auto renderable = [] {
    std::vector<std::string> out;
    MDagPathArray cameras = getRenderableCameras();
    for (unsigned i = 0; i < cameras.length(); ++i) out.push_back(cameras[i].partialPathName().str());
    return out;
  };
  EXPECT_EQ(renderable(), std::vector<std::string>{"perspShape"});
  // Swapping the flags shows that the attribute decides, not the camera's name or its place in the
  // DAG.
  mel("setAttr topShape.renderable 1; setAttr perspShape.renderable 0");
  EXPECT_EQ(renderable(), std::vector<std::string>{"topShape"});
}

TEST_F(MayaUtilsTest, KindsOfNodes) {
  EXPECT_TRUE(isGeometry(shape));
  EXPECT_FALSE(isLight(shape));
  // A camera is a shape in the DAG too, so being a shape is not enough to count as geometry.
  EXPECT_FALSE(isGeometry(getNodeByName("perspShape")));
  EXPECT_FALSE(isGeometry(MObject::kNullObj));
}

TEST_F(MayaUtilsTest, TypedReadsFallBackToTheirDefaults) {
  mel("setAttr redShader.color -type double3 0.25 0.5 0.75");
  DependencyNode node(getNodeByName("redShader"));
  // The default differs from the stored colour in every channel, so a read that fell back to it
  // would show.
  const MColor color = node.getColor("color", MColor(9, 9, 9, 0.3f));
  EXPECT_FLOAT_EQ(color.r, 0.25f);
  EXPECT_FLOAT_EQ(color.g, 0.5f);
  EXPECT_FLOAT_EQ(color.b, 0.75f);
  EXPECT_FLOAT_EQ(color.a, 0.3f);  // always the default's
  const MColor missing = node.getColor("noColor", MColor(1, 2, 3, 4));
  EXPECT_FLOAT_EQ(missing.g, 2.0f);
  EXPECT_FLOAT_EQ(missing.a, 4.0f);
  // The defaults from here on are not zero or false, so a read that returned a blank value for a
  // missing attribute would fail.
  EXPECT_EQ(node.getBool("noSuch", true), true);
  EXPECT_EQ(node.getShort("noSuch", 7), 7);
  EXPECT_EQ(node.getInt("noSuch", -3), -3);
  EXPECT_FLOAT_EQ(node.getFloat("noSuch", 1.5f), 1.5f);
  EXPECT_DOUBLE_EQ(node.getDouble("noSuch", 2.5), 2.5);

  DependencyNode camera(getNodeByName("perspShape"));
  // Here the default is the opposite of the stored value, which proves that the attribute was
  // read.
  EXPECT_EQ(camera.getBool("renderable", false), true);
  // 35 is the focal length the host gives its persp camera; the default of 0 would miss it.
  EXPECT_NEAR(camera.getDouble("focalLength", 0), 35.0, 1e-9);
}
