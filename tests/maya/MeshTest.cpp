// Polygon meshes in the host stand-in: the primitives' commands and
// creation nodes (counts, layouts, history), normals from hard and smooth
// edges, triangles of concave and non-planar faces, UV sets with gaps,
// smoothed copies, and meshes written to a scene file and read back.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MMeshSmoothOptions.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include "HostFixture.h"

namespace fs = std::filesystem;

namespace {

MObject nodeNamed(const std::string& name) {
  MSelectionList list;
  MObject node;
  if (list.add(name.c_str())) list.getDependNode(0, node);
  return node;
}

std::vector<int> ints(const MIntArray& a) { return std::vector<int>(a.begin(), a.end()); }

std::vector<int> faceVertices(const MFnMesh& mesh, int face) {
  MIntArray v;
  mesh.getPolygonVertices(face, v);
  return ints(v);
}

std::vector<int> faceUvs(const MFnMesh& mesh, int face) {
  std::vector<int> ids;
  for (int k = 0; k < mesh.polygonVertexCount(face); ++k) {
    int id = -1;
    mesh.getPolygonUVid(face, k, id);
    ids.push_back(id);
  }
  return ids;
}

// A mesh of one face through the given points (a new transform above it).
MObject oneFace(const std::vector<std::array<float, 3>>& points) {
  MFloatPointArray p;
  MIntArray counts, connects;
  for (size_t i = 0; i < points.size(); ++i) {
    p.append(MFloatPoint(points[i][0], points[i][1], points[i][2]));
    connects.append(static_cast<int>(i));
  }
  counts.append(static_cast<int>(points.size()));
  MFnMesh fn;
  MStatus status;
  fn.create(static_cast<int>(points.size()), 1, p, counts, connects, MObject::kNullObj, &status);
  EXPECT_TRUE(status);
  return fn.object();
}

// Twice the signed area of a triangle in the XY plane.
double turnXY(const MPoint& a, const MPoint& b, const MPoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

}  // namespace

using MeshTest = HostTest;

TEST_F(MeshTest, TheCubeHasTheHostsLayoutAndFollowsItsCreationNode) {
  mel::Value made = mel("polyCube");
  EXPECT_EQ(made.asStringArray(), (std::vector<std::string>{"pCube1", "polyCube1"}));
  MFnMesh cube(nodeNamed("pCubeShape1"));
  ASSERT_EQ(cube.numVertices(), 8);
  ASSERT_EQ(cube.numPolygons(), 6);
  MPointArray points;
  cube.getPoints(points);
  const double expected[8][3] = {{-0.5, -0.5, 0.5}, {0.5, -0.5, 0.5}, {-0.5, 0.5, 0.5}, {0.5, 0.5, 0.5},
                                 {-0.5, 0.5, -0.5}, {0.5, 0.5, -0.5}, {-0.5, -0.5, -0.5}, {0.5, -0.5, -0.5}};
  for (unsigned int i = 0; i < 8; ++i)
    EXPECT_EQ(points[i], MPoint(expected[i][0], expected[i][1], expected[i][2])) << i;
  const std::vector<std::vector<int>> faces = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6},
                                               {6, 7, 1, 0}, {1, 7, 5, 3}, {6, 0, 2, 4}};
  const std::vector<std::vector<int>> uvs = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6},
                                             {6, 7, 9, 8}, {1, 10, 11, 3}, {12, 0, 2, 13}};
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(faceVertices(cube, f), faces[static_cast<size_t>(f)]) << f;
    EXPECT_EQ(faceUvs(cube, f), uvs[static_cast<size_t>(f)]) << f;
  }
  MFloatArray u, v;
  cube.getUVs(u, v);
  ASSERT_EQ(u.length(), 14u);
  EXPECT_FLOAT_EQ(u[10], 0.875f);
  EXPECT_FLOAT_EQ(v[13], 0.25f);
  // Hard edges: a normal per face-vertex, each its face's.
  EXPECT_EQ(cube.numNormals(), 24);
  MFloatVectorArray normals;
  cube.getNormals(normals);
  MIntArray ids;
  cube.getFaceNormalIds(4, ids);
  for (int id : ids) EXPECT_EQ(normals[static_cast<unsigned int>(id)], MFloatVector(1, 0, 0));
  // In the initial shading group, selected, with history.
  EXPECT_EQ(mel("sets -q initialShadingGroup").asStringArray(), std::vector<std::string>{"pCubeShape1"});
  EXPECT_EQ(mel("ls -sl").asStringArray(), std::vector<std::string>{"pCube1"});
  mel("setAttr polyCube1.width 4; setAttr polyCube1.subdivisionsHeight 2");
  EXPECT_EQ(cube.numVertices(), 12);
  EXPECT_EQ(cube.numPolygons(), 10);
  cube.getPoints(points);
  EXPECT_DOUBLE_EQ(points[1].x, 2.0);
}

TEST_F(MeshTest, PrimitivesHaveTheHostsCountsAndFlags) {
  struct Case {
    const char* command;
    int vertices, faces, uvs, normals;
  };
  const Case cases[] = {
      {"polySphere", 382, 400, 439, 382},
      {"polySphere -sx 8 -sy 4 -r 2", 26, 32, 43, 26},
      {"polyPlane", 121, 100, 121, 121},
      {"polyPlane -sx 3 -sy 2 -w 6", 12, 6, 12, 12},
      {"polyCylinder", 42, 60, 84, 82},
      {"polyCylinder -sc 0 -sx 6", 12, 8, 26, 24},
      {"polyCylinder -sz 2 -sx 6", 26, 30, 40, 38},
      {"polyTorus", 400, 400, 441, 400},
      // 2 x 3 x 4: a strip of 2 (3 + 4) rows of 3 vertices, and (3 - 1)(4 - 1)
      // more inside each side; the sides' UVs are their own but for the
      // column they share with the front; hard edges.
      {"polyCube -sx 2 -sy 3 -sz 4", 14 * 3 + 2 * 6, 2 * (2 * 3 + 2 * 4 + 3 * 4), 15 * 3 + 2 * 16, 4 * 52},
  };
  for (const Case& c : cases) {
    session().newScene();
    std::vector<std::string> made = mel(c.command).asStringArray();
    ASSERT_EQ(made.size(), 2u) << c.command;
    MSelectionList list;
    list.add(made[0].c_str());
    MDagPath path;
    ASSERT_TRUE(list.getDagPath(0, path)) << c.command;
    path.extendToShape();
    MFnMesh mesh(path);
    EXPECT_EQ(mesh.numVertices(), c.vertices) << c.command;
    EXPECT_EQ(mesh.numPolygons(), c.faces) << c.command;
    EXPECT_EQ(mesh.numUVs(), c.uvs) << c.command;
    EXPECT_EQ(mesh.numNormals(), c.normals) << c.command;
  }
  // The sphere's first vertex is one step clockwise about Y from +X.
  session().newScene();
  mel("polySphere");
  MFnMesh sphere(nodeNamed("pSphereShape1"));
  MPoint first;
  sphere.getPoint(0, first);
  EXPECT_NEAR(first.x, 0.148778, 1e-6);
  EXPECT_NEAR(first.y, -0.987688, 1e-6);
  EXPECT_NEAR(first.z, -0.048341, 1e-6);
}

TEST_F(MeshTest, WithoutHistoryTheShapeOwnsItsMeshAndTheAxisTurnsIt) {
  EXPECT_EQ(mel("polyPlane -ch 0 -sx 1 -sy 1 -ax 1 0 0 -n floor").asStringArray(), std::vector<std::string>{"floor"});
  EXPECT_EQ(mel("ls -type polyPlane").asStringArray(), std::vector<std::string>{});
  MFnMesh plane(nodeNamed("floorShape"));
  ASSERT_EQ(plane.numPolygons(), 1);
  MVector normal;
  plane.getPolygonNormal(0, normal);
  EXPECT_NEAR(normal.x, 1.0, 1e-12);
  // Its own mesh takes edits.
  MFloatArray u, v;
  u.append(0.5f);
  v.append(0.5f);
  MString second("second");
  EXPECT_TRUE(plane.createUVSet(second));
  EXPECT_TRUE(plane.setUVs(u, v, &second));
  EXPECT_TRUE(plane.assignUV(0, 2, 0, &second));
  float uu = 0, vv = 0;
  EXPECT_TRUE(plane.getPolygonUV(0, 2, uu, vv, &second));
  EXPECT_FLOAT_EQ(uu, 0.5f);
  // A mesh fed by its creation node does not.
  mel("polyCube");
  MFnMesh cube(nodeNamed("pCubeShape1"));
  EXPECT_FALSE(cube.setUVs(u, v));
}

TEST_F(MeshTest, NormalsFollowHardAndSmoothEdges) {
  // Two quads sharing an edge, folded at it by 90 degrees.
  MFloatPointArray p;
  for (auto xyz : {std::array<float, 3>{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}})
    p.append(MFloatPoint(xyz[0], xyz[1], xyz[2]));
  MIntArray counts, connects;
  counts.append(4);
  counts.append(4);
  for (int v : {0, 1, 2, 3, 4, 0, 3, 5}) connects.append(v);
  MFnMesh fn;
  fn.create(6, 2, p, counts, connects);
  EXPECT_EQ(fn.numNormals(), 8);  // every edge hard: each face-vertex its face's normal
  int shared = -1;
  for (int e = 0; e < fn.numEdges(); ++e) {
    int ends[2];
    fn.getEdgeVertices(e, ends);
    if ((ends[0] == 0 && ends[1] == 3) || (ends[0] == 3 && ends[1] == 0)) shared = e;
  }
  ASSERT_GE(shared, 0);
  ASSERT_TRUE(fn.setEdgeSmoothing(shared, true));
  EXPECT_EQ(fn.numNormals(), 6);  // vertices 0 and 3 share one normal between the faces
  MVector n;
  fn.getFaceVertexNormal(0, 0, n);
  EXPECT_NEAR(n.x, std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(n.z, std::sqrt(0.5), 1e-6);
  MIntArray a, b;
  fn.getFaceNormalIds(0, a);
  fn.getFaceNormalIds(1, b);
  EXPECT_EQ(a[0], 0);  // the vertex's own id
  EXPECT_EQ(b[1], 0);
  // A set normal is the face-vertex's own.
  ASSERT_TRUE(fn.setFaceVertexNormal(MVector(0, 1, 0), 1, 4));
  fn.getFaceVertexNormal(1, 4, n);
  EXPECT_EQ(n, MVector(0, 1, 0));
  EXPECT_EQ(fn.numNormals(), 7);
}

TEST_F(MeshTest, TrianglesCoverConcaveAndNonPlanarFaces) {
  struct Case {
    const char* name;
    std::vector<std::array<float, 3>> points;
    std::vector<int> firstTriangle;
  };
  const Case cases[] = {
      {"convex quad: a fan from corner 0", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2}},
      {"dart: corner 0 is reflex", {{0.5f, 0.3f, 0}, {0, 0, 0}, {0.5f, 1, 0}, {1, 0, 0}}, {}},
      {"L shape", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, {}},
      {"comb", {{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {4, 3, 0}, {4, 1, 0}, {3, 1, 0}, {3, 3, 0}, {2, 3, 0},
                {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}, {}},
      {"clockwise seen from +Z", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    session().newScene();
    MFnMesh mesh(oneFace(c.points));
    const int n = static_cast<int>(c.points.size());
    MPointArray pts;
    mesh.getPoints(pts);
    MVector faceNormal;
    mesh.getPolygonNormal(0, faceNormal);
    double faceArea = 0;
    for (int k = 0; k < n; ++k) faceArea += turnXY(MPoint(), pts[static_cast<unsigned>(k)], pts[static_cast<unsigned>((k + 1) % n)]);
    double sum = 0;
    for (int t = 0; t < n - 2; ++t) {
      int v[3];
      ASSERT_TRUE(mesh.getPolygonTriangleVertices(0, t, v)) << c.name;
      const double area = turnXY(pts[static_cast<unsigned>(v[0])], pts[static_cast<unsigned>(v[1])],
                                 pts[static_cast<unsigned>(v[2])]);
      // Each triangle winds as the face and lies inside it: the areas add up.
      EXPECT_GT(area * faceNormal.z, 0) << c.name << " triangle " << t;
      sum += area;
      if (t == 0 && !c.firstTriangle.empty()) {
        EXPECT_EQ(std::vector<int>(v, v + 3), c.firstTriangle) << c.name;
      }
    }
    EXPECT_NEAR(sum, faceArea, 1e-9) << c.name;
    int v[3];
    EXPECT_FALSE(mesh.getPolygonTriangleVertices(0, n - 2, v)) << c.name;
  }
  // A non-planar quad is cut on its best plane; a face with repeated points
  // still gives n - 2 triangles.
  session().newScene();
  MFnMesh bent(oneFace({{0, 0, 0}, {1, 0, 0.2f}, {1, 1, 0}, {0, 1, 0.2f}}));
  MIntArray counts, vertices;
  bent.getTriangles(counts, vertices);
  EXPECT_EQ(ints(counts), std::vector<int>{2});
  EXPECT_EQ(ints(vertices), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  MFnMesh repeated(oneFace({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  repeated.getTriangles(counts, vertices);
  EXPECT_EQ(ints(counts), std::vector<int>{3});
}

TEST_F(MeshTest, UvSetsMayHaveGaps) {
  MFnMesh mesh(oneFace({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  EXPECT_EQ(mesh.numUVSets(), 0);
  MFloatArray u, v;
  for (float x : {0.0f, 1.0f, 1.0f}) u.append(x);
  for (float y : {0.0f, 0.0f, 1.0f}) v.append(y);
  ASSERT_TRUE(mesh.setUVs(u, v));  // makes "map1"
  MString named("paint");
  ASSERT_TRUE(mesh.createUVSet(named));
  MStringArray names;
  mesh.getUVSetNames(names);
  ASSERT_EQ(names.length(), 2u);
  EXPECT_EQ(names[0], MString("map1"));
  EXPECT_EQ(names[1], MString("paint"));
  // Corners 0 to 2 have UVs in map1, corner 3 none: a gap.
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(mesh.assignUV(0, k, k));
  float uu = 7, vv = 7;
  EXPECT_TRUE(mesh.getPolygonUV(0, 2, uu, vv));
  EXPECT_FLOAT_EQ(uu, 1.0f);
  uu = vv = 7;
  EXPECT_FALSE(mesh.getPolygonUV(0, 3, uu, vv));
  EXPECT_EQ(uu, 7.0f);  // left as it was
  MIntArray uvCounts, uvIds;
  mesh.getAssignedUVs(uvCounts, uvIds);
  EXPECT_EQ(ints(uvCounts), std::vector<int>{0});  // a face with a gap counts as having none
  // The other set has no UVs at all; a name no set has fails.
  EXPECT_FALSE(mesh.getPolygonUV(0, 0, uu, vv, &named));
  MString missing("nope");
  EXPECT_FALSE(mesh.getPolygonUV(0, 0, uu, vv, &missing));
  EXPECT_FALSE(mesh.assignUV(0, 0, 5));  // no such UV
}

TEST_F(MeshTest, SmoothedCopiesAreCatmullClarkSubdivisions) {
  mel("polyCube -ch 0");
  MObject transform = nodeNamed("pCube1");
  MFnMesh cube(nodeNamed("pCubeShape1"));
  // From the shape's own attributes: the preview level (2).
  MStatus status;
  MObject smooth = cube.generateSmoothMesh(transform, nullptr, &status);
  ASSERT_TRUE(status);
  MFnMesh level2(smooth);
  EXPECT_EQ(level2.numVertices(), 98);
  EXPECT_EQ(level2.numPolygons(), 96);
  EXPECT_EQ(MFnDagNode(smooth).parent(0), transform);
  // One level: a corner of the unit cube moves to (5/18, 5/18, 5/18); the
  // edge points and face points follow.
  MMeshSmoothOptions options;
  options.setDivisions(1);
  MFnMesh level1(cube.generateSmoothMesh(transform, &options));
  ASSERT_EQ(level1.numVertices(), 26);
  ASSERT_EQ(level1.numPolygons(), 24);
  MPoint corner, edge, facePoint;
  level1.getPoint(3, corner);
  EXPECT_NEAR(corner.x, 5.0 / 18, 1e-12);
  EXPECT_NEAR(corner.y, 5.0 / 18, 1e-12);
  EXPECT_NEAR(corner.z, 5.0 / 18, 1e-12);
  level1.getPoint(8, edge);  // the first edge (0 to 1) of the front face: (0, -3/8, 3/8)
  EXPECT_NEAR(edge.x, 0, 1e-12);
  EXPECT_NEAR(edge.y, -0.375, 1e-12);
  EXPECT_NEAR(edge.z, 0.375, 1e-12);
  level1.getPoint(8 + 12, facePoint);  // the front face's point
  EXPECT_EQ(facePoint, MPoint(0, 0, 0.5));
  EXPECT_EQ(level1.numNormals(), 26);  // smooth everywhere
  MFloatArray u, v;
  level1.getUVs(u, v);
  EXPECT_EQ(u.length(), 14u + 19u + 6u);  // the UV mesh's vertices, edges and faces
  // The shape's settings: the render level when preview is not used for it.
  mel("setAttr pCubeShape1.useSmoothPreviewForRender 0; setAttr pCubeShape1.renderSmoothLevel 1");
  EXPECT_EQ(MFnMesh(cube.generateSmoothMesh(transform)).numVertices(), 26);
  // A border stays where the plane's corners are.
  mel("polyPlane -ch 0 -sx 1 -sy 1");
  MFnMesh plane(nodeNamed("pPlaneShape1"));
  MFnMesh smoothPlane(plane.generateSmoothMesh(nodeNamed("pPlane1"), &options));
  MPoint planeCorner;
  smoothPlane.getPoint(0, planeCorner);
  EXPECT_EQ(planeCorner, MPoint(-0.5, 0, 0.5));
  options.setKeepBorderEdge(false);
  MFnMesh rounded(plane.generateSmoothMesh(nodeNamed("pPlane1"), &options));
  rounded.getPoint(0, planeCorner);
  EXPECT_NEAR(planeCorner.x, -0.5 * 6 / 8, 1e-12);
}

TEST_F(MeshTest, MeshesMadeThroughTheApiSurviveASceneFile) {
  MFloatPointArray p;
  for (auto xyz : {std::array<float, 3>{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}})
    p.append(MFloatPoint(xyz[0], xyz[1], xyz[2]));
  MIntArray counts, connects;
  counts.append(4);
  counts.append(3);
  for (int v : {0, 1, 2, 3, 1, 4, 2}) connects.append(v);
  MFloatArray u, v;
  for (float x : {0.0f, 1.0f, 1.0f, 0.0f}) u.append(x);
  for (float y : {0.0f, 0.0f, 1.0f, 1.0f}) v.append(y);
  MFnMesh fn;
  fn.create(5, 2, p, counts, connects, u, v);
  MIntArray uvCounts, uvIds;
  uvCounts.append(4);
  uvCounts.append(0);
  for (int id : {0, 1, 2, 3}) uvIds.append(id);
  ASSERT_TRUE(fn.assignUVs(uvCounts, uvIds));
  ASSERT_TRUE(fn.setEdgeSmoothing(1, true));
  ASSERT_TRUE(fn.setFaceVertexNormal(MVector(0, 0, 1), 1, 4));
  const std::string name = MFnDagNode(fn.object()).name().asChar();

  std::string pattern = (fs::temp_directory_path() / "mesh_XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const std::string file = (dir / "mesh.ma").string();
  mel("file -rename \"" + file + "\"; file -f -s -type \"mayaAscii\"");
  session().newScene();
  ASSERT_TRUE(session().openScene(file));
  fs::remove_all(dir);

  MFnMesh read(nodeNamed(name));
  EXPECT_EQ(read.numVertices(), 5);
  EXPECT_EQ(faceVertices(read, 1), (std::vector<int>{1, 4, 2}));
  EXPECT_EQ(faceUvs(read, 0), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(faceUvs(read, 1), (std::vector<int>{-1, -1, -1}));
  EXPECT_TRUE(read.isEdgeSmooth(1));
  EXPECT_FALSE(read.isEdgeSmooth(0));
  MVector n;
  read.getFaceVertexNormal(1, 4, n);
  EXPECT_EQ(n, MVector(0, 0, 1));
}

TEST_F(MeshTest, ComponentsReadInBulkAreTheValuesSetAttrWouldSet) {
  // Two meshes with the same components: the first as files write them
  // (read in bulk), the second with a flag the bulk reader leaves to
  // setAttr. The numbers include ones that round in the last place, runs
  // of digits at and past eight, leading zeros and a long fraction that
  // its exponent brings back.
  const std::string numbers =
      "0.1 -0.30000000000000004 1e-07 123456789012345678 3.4028234e38 -5e-324 0.5 1e23 9007199254740993 "
      "2.7182818284590452353 -0 1E5 12345678 -87654321.5 0.123456789 007.25 0.000123 "
      "0.0000000000000000000000000000012e25 1234567890123456 99999999 100000000 0.5e-3 1e22 1e-22";
  std::string file;
  for (const char* name : {"bulk", "each"}) {
    const std::string flag = std::string(name) == "each" ? " -av" : "";
    file += std::string("createNode transform -n \"") + name + "\";\ncreateNode mesh -n \"" + name + "Shape\" -p \"" +
            name + "\";\n\tsetAttr \".uvst[0].uvsn\" -type \"string\" \"map1\";\n\tsetAttr" + flag +
            " -s 4 \".uvst[0].uvsp[0:3]\" -type \"float2\" 0 0 1 0 1 1 0.25 0.75;\n\tsetAttr" + flag +
            " -s 8 \".vt[0:7]\" " + numbers + ";\n\tsetAttr" + flag + " -s 5 \".ed[0:4]\" 0 1 0 1 2 1 2 0 0 2 3 0 3 0 1;\n" +
            "\tsetAttr" + flag + " -s 2 -ch 6 \".fc[0:1]\" -type \"polyFaces\"\n\t\tf 3 0 1 2\n\t\tmu 0 3 0 1 2\n" +
            "\t\tf 3 -3 3 4\n\t\tfc 3 0 0 0;\n\tsetAttr" + flag + " \".n[0:1]\" -type \"float3\" 0 0 1 0 1e-3 1;\n";
  }
  std::string pattern = (fs::temp_directory_path() / "bulk_XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::ofstream(dir / "bulk.ma") << file;
  ASSERT_TRUE(session().openScene((dir / "bulk.ma").string()));
  EXPECT_FALSE(session().logContains("Error")) << session().logText();
  MFnMesh bulk(nodeNamed("bulkShape")), each(nodeNamed("eachShape"));
  MPointArray a, b;
  bulk.getPoints(a);
  each.getPoints(b);
  ASSERT_EQ(a.length(), 8u);
  for (unsigned int i = 0; i < 8; ++i) EXPECT_EQ(a[i], b[i]) << i;
  EXPECT_EQ(a[4], MPoint(12345678.0f, -87654321.5f, 0.123456789f));
  EXPECT_EQ(a[5], MPoint(7.25f, 0.000123f, 1.2e-5f));
  for (int f = 0; f < 2; ++f) {
    EXPECT_EQ(faceVertices(bulk, f), faceVertices(each, f));
    EXPECT_EQ(faceUvs(bulk, f), faceUvs(each, f));
  }
  EXPECT_EQ(faceUvs(bulk, 1), (std::vector<int>{-1, -1, -1}));
  EXPECT_EQ(bulk.isEdgeSmooth(1), each.isEdgeSmooth(1));
  MVector na, nb;
  bulk.getFaceVertexNormal(0, 1, na);
  each.getFaceVertexNormal(0, 1, nb);
  EXPECT_EQ(na, nb);
  // Element values read and written as always; the mesh follows.
  EXPECT_EQ(mel("getAttr bulkShape.vt[1]").asFloatArray(), mel("getAttr eachShape.vt[1]").asFloatArray());
  mel("setAttr bulkShape.vt[2] -type \"float3\" 7 8 9");
  MPoint moved;
  bulk.getPoint(2, moved);
  EXPECT_EQ(moved, MPoint(7, 8, 9));
  // And written back as they are.
  mel("file -rename \"" + (dir / "again.ma").string() + "\"; file -f -s -type \"mayaAscii\"");
  session().newScene();
  ASSERT_TRUE(session().openScene((dir / "again.ma").string()));
  fs::remove_all(dir);
  MFnMesh again(nodeNamed("bulkShape"));
  MPoint p;
  again.getPoint(2, p);
  EXPECT_EQ(p, MPoint(7, 8, 9));
  again.getPoint(0, p);
  EXPECT_EQ(p, b[0]);
  EXPECT_EQ(faceUvs(again, 0), (std::vector<int>{0, 1, 2}));
}

TEST_F(MeshTest, HostileComponentStatementsAreRefusedOrReadTheUsualWay) {
  struct Case {
    const char* what;
    const char* statements;
    int vertices, faces;  // what the mesh then has
  };
  const Case cases[] = {
      {"too few values", "setAttr \".vt[0:2]\" 0 0 0 1 0 0;", 0, 0},
      // The host leaves a mesh whose vertex indices run far past its vertices empty.
      {"an index far past the others", "setAttr \".vt[0]\" 1 2 3; setAttr \".vt[90000000]\" 1 2 3;", 0, 0},
      {"a face short of its edges",
       "setAttr \".vt[0:2]\" 0 0 0 1 0 0 0 1 0; setAttr \".ed[0:2]\" 0 1 0 1 2 0 2 0 0;"
       "setAttr \".fc[0:1]\" -type \"polyFaces\" f 3 0 1 2 f 3 0 1;",
       3, 0},
      {"faces out of order",
       "setAttr \".vt[0:2]\" 0 0 0 1 0 0 0 1 0; setAttr \".ed[0:2]\" 0 1 0 1 2 0 2 0 0;"
       "setAttr \".fc[1]\" -type \"polyFaces\" f 3 0 1 2; setAttr \".fc[0]\" -type \"polyFaces\" f 3 0 1 2;",
       3, 2},
      {"a count beyond the values", "setAttr \".fc[0]\" -type \"polyFaces\" f 99999999999 0 1 2;", 0, 0},
      {"more UVs than corners",
       "setAttr \".vt[0:2]\" 0 0 0 1 0 0 0 1 0; setAttr \".ed[0:2]\" 0 1 0 1 2 0 2 0 0;"
       "setAttr \".fc[0]\" -type \"polyFaces\" f 3 0 1 2 mu 0 5 0 1 2 3 4;",
       3, 1},
      {"a set index past any file's", "setAttr \".uvst[5000].uvsp[0]\" -type \"float2\" 0 0;", 0, 0},
      {"edges that are not integers", "setAttr \".ed[0:1]\" 0 1.5 0 1 2 0;", 0, 0},
      {"an edge naming no vertex",
       "setAttr \".vt[0:2]\" 0 0 0 1 0 0 0 1 0; setAttr \".ed[0:2]\" 0 1 0 9 2 0 2 0 0;"
       "setAttr \".fc[0]\" -type \"polyFaces\" f 3 0 1 2;",
       3, 0},
      {"values past the float range", "setAttr \".vt[0]\" 1e39 0 0; setAttr \".vt[1]\" nan inf -inf;", 2, 0},
      {"a statement cut short", "setAttr -s 3 \".vt[0:2]\" 0 0 0 1 0", 0, 0},
  };
  for (const Case& c : cases) {
    session().newScene();
    std::string pattern = (fs::temp_directory_path() / "hostile_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path file = fs::path(pattern) / "m.ma";
    std::ofstream(file) << "createNode transform -n \"t\";\ncreateNode mesh -n \"m\" -p \"t\";\n" << c.statements << "\n";
    session().openScene(file.string());
    fs::remove_all(pattern);
    MFnMesh mesh(nodeNamed("m"));
    EXPECT_EQ(mesh.numVertices(), c.vertices) << c.what;
    EXPECT_EQ(mesh.numPolygons(), c.faces) << c.what;
  }
}
