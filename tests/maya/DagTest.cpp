// The DAG: default cameras, transforms, instances, shading sets.
#include <cmath>

#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnComponentListData.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MFnTransform.h>
#include <maya/MItDag.h>
#include <maya/MPlugArray.h>
#include <maya/MPoint.h>
#include <maya/MSelectionList.h>

#include "HostFixture.h"

namespace {

// An unknown name is reported as a test failure but does not stop the test, and the caller then
// gets an invalid path.
MDagPath pathOf(const char* name) {
  MSelectionList l;
  l.add(name);
  MDagPath p;
  EXPECT_TRUE(l.getDagPath(0, p)) << name;
  return p;
}

}  // namespace

using DagTest = HostTest;

TEST_F(DagTest, EverySceneHasDefaultCamerasAndShadingGroup) {
  auto cams = mel("ls -type camera").asStringArray();
  // The four default cameras are expected in this order, and the list would also reveal any extra
  // one.
  EXPECT_EQ(cams, (std::vector<std::string>{"perspShape", "topShape", "frontShape", "sideShape"}));
  EXPECT_EQ(mel("getAttr perspShape.renderable").asInt(), 1);
  EXPECT_EQ(mel("getAttr topShape.renderable").asInt(), 0);
  EXPECT_EQ(mel("objExists initialShadingGroup").asInt(), 1);
  EXPECT_EQ(mel("nodeType initialShadingGroup").asString(), "shadingEngine");
  // A new scene has the default nodes and nothing else.
  mel("createNode network -n scratch");
  // The scratch node proves that the old scene was really cleared, as the default nodes exist both
  // before and after.
  session().newScene();
  EXPECT_EQ(mel("objExists scratch").asInt(), 0);
  EXPECT_EQ(mel("objExists persp").asInt(), 1);
}

TEST_F(DagTest, WorldMatricesFollowParents) {
  mel("createNode transform -n parentT; createNode transform -n childT -p parentT;"
      "setAttr parentT.translate 10 0 0; setAttr parentT.rotateZ 90; setAttr childT.translate 1 0 0;");
  MDagPath child = pathOf("childT");
  EXPECT_EQ(child.fullPathName(), "|parentT|childT");
  EXPECT_EQ(child.length(), 2u);
  // The child's origin: (1,0,0) turned 90 degrees about Z, then moved by 10 in x.
  MPoint o = MPoint::origin * child.inclusiveMatrix();
  // Maya multiplies row vectors, so the point stands on the left of the matrix.
  EXPECT_TRUE(o.isEquivalent(MPoint(10, 1, 0), 1e-9)) << o;
  // The exclusive matrix leaves out the child's own transform, so the origin lands on the parent
  // at (10, 0, 0).
  MPoint e = MPoint::origin * child.exclusiveMatrix();
  EXPECT_TRUE(e.isEquivalent(MPoint(10, 0, 0), 1e-9));
  auto wm = mel("getAttr childT.worldMatrix[0]").asFloatArray();
  ASSERT_EQ(wm.size(), 16u);
  // Elements 12 and 13 of the flat matrix are the x and y of its translation row.
  EXPECT_NEAR(wm[12], 10, 1e-9);
  EXPECT_NEAR(wm[13], 1, 1e-9);

  MFnTransform ft(child);
  EXPECT_TRUE(ft.getTranslation(MSpace::kWorld).isEquivalent(MVector(10, 1, 0), 1e-9));
  // The world position has to be brought into the parent's space: (10, 5, 0) less the parent's
  // (10, 0, 0) is (0, 5, 0), and turning that back by 90 degrees about Z gives the local (5, 0,
  // 0).
  ft.setTranslation(MVector(10, 5, 0), MSpace::kWorld);
  EXPECT_TRUE(ft.getTranslation(MSpace::kTransform).isEquivalent(MVector(5, 0, 0), 1e-9));
  // The API takes radians. The middle angle stays well within a quarter turn either way, so
  // splitting the matrix up again gives back the same three angles.
  double r[3] = {0.5, -0.25, 1.0};
  ft.setRotation(r, MTransformationMatrix::kXYZ);
  MTransformationMatrix tm(ft.transformationMatrix());
  double back[3];
  MTransformationMatrix::RotationOrder order;
  tm.getRotation(back, order);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], r[i], 1e-9);
  // 0.5 radians reads as about 28.648 in the attribute.
  EXPECT_NEAR(mel("getAttr childT.rotateX").asFloat(), 0.5 * 180 / M_PI, 1e-9);  // degrees in the attribute
  EXPECT_TRUE(tm.asMatrix().isEquivalent(ft.transformationMatrix(), 1e-9));
}

TEST_F(DagTest, InstancesHaveOnePathEach) {
  mel("createNode transform -n t1; createNode mesh -n shapeA -p t1; setAttr t1.translateY 3;"
      "instance -n t2 t1; setAttr t2.translateY -3;");
  MSelectionList l;
  l.add("shapeA");
  MObject shape;
  l.getDependNode(0, shape);
  MDagPathArray paths;
  ASSERT_TRUE(MDagPath::getAllPathsTo(shape, paths));
  ASSERT_EQ(paths.length(), 2u);
  EXPECT_EQ(paths[0].fullPathName(), "|t1|shapeA");
  EXPECT_EQ(paths[1].fullPathName(), "|t2|shapeA");
  // Instance numbers follow the order of the paths, and the same number indexes worldMatrix and
  // instObjGroups below.
  EXPECT_EQ(paths[1].instanceNumber(), 1u);
  EXPECT_TRUE(paths[0].isInstanced());
  EXPECT_NEAR((MPoint::origin * paths[1].inclusiveMatrix()).y, -3, 1e-12);
  // Each instance has its own world matrix element.
  EXPECT_NEAR(mel("getAttr shapeA.worldMatrix[1]").asFloatArray()[13], -3, 1e-12);
  MFnDagNode fn(shape);
  EXPECT_EQ(fn.parentCount(), 2u);
  // Passing true counts indirect instances too, those that come from an instanced ancestor.
  EXPECT_EQ(fn.instanceCount(true), 2u);

  // The DAG walk visits the shape once per instance.
  int visits = 0;
  for (MItDag it(MItDag::kDepthFirst, MFn::kMesh); !it.isDone(); it.next()) ++visits;
  EXPECT_EQ(visits, 2);
  int transforms = 0;
  for (MItDag it(MItDag::kDepthFirst, MFn::kTransform); !it.isDone(); it.next()) ++transforms;
  EXPECT_EQ(transforms, 6);  // four cameras and the two instances

  // Shading assignment: one dagSetMembers connection per instance; a forced
  // element moves from one shading engine to another.
  mel("sets -renderable true -noSurfaceShader true -empty -name redSG;"
      "sets -e -forceElement redSG t2;");
  auto members = mel("sets -q redSG").asStringArray();
  // The set names the member by its shape, although only the instance under t2 was assigned.
  EXPECT_EQ(members, (std::vector<std::string>{"shapeA"}));
  auto conns = mel("listConnections -p true -c true redSG.dagSetMembers").asStringArray();
  // With -c each connection gives two entries, the set's own plug and then the plug at the other
  // end, so the shape's side is at index 1.
  ASSERT_EQ(conns.size(), 2u);
  EXPECT_EQ(conns[1], "shapeA.instObjGroups[1]");
  mel("sets -e -forceElement initialShadingGroup t2;");
  EXPECT_TRUE(mel("sets -q redSG").asStringArray().empty());
  // Faces of one instance.
  mel("sets -e -forceElement redSG t1.f[2:4];");
  EXPECT_EQ(mel("sets -q redSG").asStringArray(), (std::vector<std::string>{"shapeA.f[2:4]"}));
  MPlugArray plugs;
  // A whole instance connects through its instObjGroups element, but a group of faces connects
  // through an objectGroups child of it. The two flags ask only for plugs that this one feeds.
  MFnDependencyNode(shape).findPlug("instObjGroups[0].objectGroups[0]", true).connectedTo(plugs, false, true);
  ASSERT_EQ(plugs.length(), 1u);
  EXPECT_EQ(MFnDependencyNode(plugs[0].node()).name(), "redSG");
}

TEST_F(DagTest, ReparentingRefusesCycles) {
  mel("createNode transform -n a; createNode transform -n b -p a;");
  // b already sits below a, so putting a under b would close a loop. The command reports an error,
  // and the API call below returns a failed status for the same move.
  std::string e = melError("parent a b");
  EXPECT_NE(e.find("under itself"), std::string::npos) << e;
  MDagPath b = pathOf("b");
  MFnDagNode fa(pathOf("a").node());
  MObject bo = b.node();
  MFnDagNode fb(bo);
  // addChild takes its argument by non-const reference, so the object needs a variable of its own.
  MObject ao = pathOf("a").node();
  EXPECT_FALSE(fb.addChild(ao));
  mel("parent -w b");
  EXPECT_EQ(pathOf("b").fullPathName(), "|b");
  EXPECT_EQ(fa.childCount(), 0u);
}

TEST_F(DagTest, MeshesAndFaceComponents) {
  // The loops append (0,0,0), (0,0,1), (1,0,0) and (1,0,1) as vertices 0 to 3, and vertex 4
  // follows at (2,0,0).
  MFloatPointArray pts;
  for (float x : {0.f, 1.f})
    for (float z : {0.f, 1.f}) pts.append(MFloatPoint(x, 0, z));
  pts.append(MFloatPoint(2, 0, 0));
  MIntArray counts, connects;
  counts.append(4);
  counts.append(3);
  // The first four entries are the quad 0-1-3-2 and the last three the triangle 2-3-4, so the two
  // faces share the edge between 2 and 3.
  for (int v : {0, 1, 3, 2, 2, 3, 4}) connects.append(v);
  MFnMesh fn;
  MStatus s;
  // With a null parent, create makes a transform above the mesh and returns that transform, not
  // the shape.
  MObject transform = fn.create(5, 2, pts, counts, connects, MObject::kNullObj, &s);
  ASSERT_TRUE(s);
  EXPECT_TRUE(transform.hasFn(MFn::kTransform));
  EXPECT_EQ(fn.numPolygons(), 2);
  EXPECT_EQ(fn.numFaceVertices(), 7);
  MIntArray tri;
  fn.getPolygonVertices(1, tri);
  EXPECT_EQ(tri.length(), 3u);
  EXPECT_EQ(tri[2], 4);
  MFnDependencyNode(transform).findPlug("translateY", true).setDouble(2.0);
  MPointArray world;
  fn.getPoints(world, MSpace::kWorld);
  // Vertex 4 has y 0 in object space; the 2 comes from the transform moved above.
  EXPECT_TRUE(world[4].isEquivalent(MPoint(2, 2, 0)));
  // Bad topology is refused.
  MIntArray badConnects(7, 9);
  EXPECT_TRUE(MFnMesh().create(5, 2, pts, counts, badConnects, MObject::kNullObj, &s).isNull());
  EXPECT_FALSE(s);

  // A face set member keeps its faces as a component list.
  std::string shape = fn.name().asChar();
  mel("sets -renderable true -empty -name faceSG; sets -e -forceElement faceSG " + shape + ".f[1]");
  // The first child of an instObjGroups element is its objectGroups array, which holds one element
  // for each group of faces.
  MPlug groups = fn.findPlug("instObjGroups", true).elementByLogicalIndex(0).child(0);
  ASSERT_EQ(groups.numElements(), 1u);
  // The first child of a group is its component list, the record of which faces belong to it.
  MFnComponentListData list(groups.elementByPhysicalIndex(0).child(0).asMObject());
  ASSERT_EQ(list.length(), 1u);
  MFnSingleIndexedComponent faces(list[0]);
  MIntArray ids;
  faces.getElements(ids);
  ASSERT_EQ(ids.length(), 1u);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(faces.componentType(), MFn::kMeshPolygonComponent);

  // A second face group leaves the first one in place; moving a face takes
  // it out of its old group's component list.
  mel("sets -renderable true -empty -name otherSG; sets -e -forceElement otherSG " + shape + ".f[0]");
  EXPECT_EQ(groups.numElements(), 2u);
  EXPECT_EQ(mel("sets -q faceSG").asStringArray(), (std::vector<std::string>{shape + ".f[1]"}));
  EXPECT_EQ(mel("sets -q otherSG").asStringArray(), (std::vector<std::string>{shape + ".f[0]"}));
  mel("sets -e -forceElement otherSG " + shape + ".f[1]");
  // faceSG held only face 1, so moving that face leaves it with no member at all.
  EXPECT_TRUE(mel("sets -q faceSG").asStringArray().empty());
  // A whole-object assignment ends every face membership.
  mel("sets -e -forceElement faceSG " + shape);
  EXPECT_TRUE(mel("sets -q otherSG").asStringArray().empty());
  // The member is now the bare shape name, with no face suffix.
  EXPECT_EQ(mel("sets -q faceSG").asStringArray(), (std::vector<std::string>{shape}));
}
