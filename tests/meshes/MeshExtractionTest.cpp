// Mesh extraction: unrolled triangles, degenerate corners, the UV-set
// table, normals through the face-normal ids, smooth mesh preview, NURBS
// parameters on the main thread, subdivision surfaces, tessellations within
// an update that leave nothing behind, a cube read from a
// scene file, and the mends (failing queries, foreign corners, buffers that
// cannot be had).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSubd.h>
#include <maya/MIntArray.h>
#include <maya/MVector.h>
#include <mayahost/Session.h>
#include <mayahost/Testing.h>

#include "MeshFixture.h"
#include "context/MeshTranslator.h"
#include "shell/MarloxThread.h"

using Galvor::MarloxThread;

namespace {

const std::vector<float> kQuad = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

std::vector<int> identity(size_t n) {
  std::vector<int> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int>(i);
  return v;
}

size_t triangles(const qeltest::MeshArrays& a) { return a.faceVertexCounts.size(); }

}  // namespace

using MeshExtractionTest = MeshTest;

TEST_F(MeshExtractionTest, AQuadGivesTwoUnrolledTriangles) {
  makeMesh("quad", "quadShape", kQuad, {4}, {0, 1, 2, 3});
  build();
  std::vector<mxo::Shape> shapes = translate("quadShape");
  ASSERT_EQ(shapes.size(), 1u);
  const qeltest::MeshArrays a = arrays(shapes[0]);
  EXPECT_EQ(a.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0}));
  EXPECT_EQ(a.normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(a.vertexIndices, identity(6));
  EXPECT_EQ(a.normalIndices, identity(6));
  EXPECT_EQ(a.faceVertexCounts, (std::vector<int>{3, 3}));
  EXPECT_TRUE(a.texcoords.empty());  // a mesh without UV sets passes none
  // An intermediate (history) shape gives nothing.
  mel("setAttr quadShape.intermediateObject 1");
  EXPECT_TRUE(translate("quadShape").empty());
}

TEST_F(MeshExtractionTest, DegenerateTrianglesAreDroppedAndTheirGroupStaysEmpty) {
  // Face 0: a triangle whose corners 0 and 2 are the same point; face 1 a quad.
  makeMesh("m", "mShape", {0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 3, 0, 0, 3, 1, 0, 2, 1, 0}, {3, 4},
           {0, 1, 2, 3, 4, 5, 6});
  material("a", 1);
  material("b", 1);
  mel("sets -e -fe aSG mShape.f[0]; sets -e -fe bSG mShape.f[1]");
  build();
  std::vector<mxo::Shape> shapes = translate("mShape");
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_FALSE(shapes[0].isValid());
  ASSERT_TRUE(shapes[1].isValid());
  EXPECT_EQ(triangles(arrays(shapes[1])), 2u);
  // The whole mesh in one group: the quad's two triangles only.
  mel("sets -e -fe aSG mShape");
  shapes = translate("mShape");
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(triangles(arrays(shapes[0])), 2u);
}

TEST_F(MeshExtractionTest, AtMostTwoUvSetsReachTheRenderer) {
  struct Case {
    int sets;
    size_t layers;
    bool reported;
  };
  const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 2, true}};
  for (const Case& c : cases) {
    mayahost::Session::current().newScene();
    mayahost::Session::current().clearLog();
    makeMesh("quad", "quadShape", kQuad, {4}, {0, 1, 2, 3});
    MFnMesh fn(node("quadShape"));
    for (int s = 0; s < c.sets; ++s) {
      MString name = s == 0 ? MString("map1") : MString("set") + s;
      if (s > 0) {
        ASSERT_TRUE(fn.createUVSet(name));
      }
      MFloatArray u, v;
      for (int k = 0; k < 4; ++k) {
        u.append(static_cast<float>(10 * s + k));
        v.append(static_cast<float>(-k));
      }
      ASSERT_TRUE(fn.setUVs(u, v, &name));
      // Corner 3 has no UV in the second set: a gap.
      for (int k = 0; k < 4; ++k)
        if (!(s == 1 && k == 3)) {
          ASSERT_TRUE(fn.assignUV(0, k, k, &name));
        }
    }
    context = std::make_unique<MarloxContext>();
    build();
    std::vector<mxo::Shape> shapes = translate("quadShape");
    ASSERT_EQ(shapes.size(), 1u);
    const qeltest::MeshArrays a = arrays(shapes[0]);
    ASSERT_EQ(a.texcoords.size(), c.layers) << c.sets;
    // Corners in order: 0 1 2, 0 2 3.
    if (c.layers >= 1) {
      EXPECT_EQ(a.texcoords[0], (std::vector<float>{0, 0, 1, -1, 2, -2, 0, 0, 2, -2, 3, -3}));
    }
    if (c.layers == 2) {
      EXPECT_EQ(a.texcoords[1], (std::vector<float>{10, 0, 11, -1, 12, -2, 10, 0, 12, -2, 0, 0}));
      EXPECT_EQ(a.texcoordIndices[1], identity(6));
    }
    const std::vector<std::string> log = errors();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.find("UV set error") != std::string::npos; }),
              c.reported ? 1 : 0)
        << c.sets;
    context->cleanScene();
  }
}

TEST_F(MeshExtractionTest, NormalsComeThroughTheFaceNormalIds) {
  mel("polyCube -n box; polySphere -sx 6 -sy 4 -n ball");
  build();
  // Hard edges: every corner carries its face's normal; smooth ones: its
  // vertex's shared normal.
  for (const char* name : {"boxShape", "ballShape"}) {
    MFnMesh fn(node(name));
    std::vector<mxo::Shape> shapes = translate(name);
    ASSERT_EQ(shapes.size(), 1u);
    const qeltest::MeshArrays a = arrays(shapes[0]);
    size_t corner = 0;
    for (int f = 0; f < fn.numPolygons(); ++f)
      for (int t = 0; t + 2 < fn.polygonVertexCount(f); ++t) {
        int v[3];
        ASSERT_TRUE(fn.getPolygonTriangleVertices(f, t, v));
        for (int k = 0; k < 3; ++k, ++corner) {
          MVector expected;
          fn.getFaceVertexNormal(f, v[k], expected);
          for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(a.normals[3 * corner + static_cast<size_t>(c)], static_cast<float>(expected[static_cast<unsigned>(c)]))
                << name << " face " << f;
        }
      }
    EXPECT_EQ(corner, a.positions.size() / 3) << name;
  }
}

TEST_F(MeshExtractionTest, SmoothMeshPreviewExtractsTheSmoothedMeshAndRemovesIt) {
  mel("polyCube -n box");
  build();
  const size_t meshes = meshCount();
  EXPECT_EQ(triangles(arrays(translate("boxShape")[0])), 12u);
  mel("setAttr boxShape.displaySmoothMesh 2");
  EXPECT_EQ(triangles(arrays(translate("boxShape")[0])), 2u * 96u);  // two levels
  EXPECT_EQ(meshCount(), meshes);
  // Inside an update the temporary mesh is no news to the context.
  ASSERT_TRUE(update());
  ASSERT_NE(meshOf("boxShape"), nullptr);
  EXPECT_EQ(triangles(arrays(meshOf("boxShape")->getElements()[0].shape)), 2u * 96u);
  EXPECT_FALSE(context->needsUpdate());
  EXPECT_EQ(meshCount(), meshes);
}

TEST_F(MeshExtractionTest, NurbsSurfacesAreTessellatedOnTheMainThreadWithTheirOwnSettings) {
  // Degree 1 in U over two spans of lengths 1 and 2 (x = 0, 1, 3), one in V.
  mel("createNode transform -n sheet; createNode nurbsSurface -n sheetShape -p sheet;"
      "setAttr sheetShape.cached -type \"nurbsSurface\" 1 1 0 0 no 3 0 1 2 2 0 1 6 0 0 0 0 1 0 1 0 0 1 1 0 3 0 0 3 1 0;"
      "setAttr sheetShape.useChordHeightRatio 0; setAttr sheetShape.modeV 2; setAttr sheetShape.numberV 1;"
      "setAttr sheetShape.numberU 2");
  build();
  struct Case {
    int modeU;
    std::vector<float> xs;  // the isoparms along U
  };
  const Case cases[] = {
      {1, {0, 1.5f, 3}},           // equal lengths in 3D
      {2, {0, 1, 3}},              // equal steps over the surface
      {3, {0, 0.5f, 1, 2, 3}},     // equal steps per span
      {4, {0, 1, 3}},              // best guess by screen size: as 2
  };
  const size_t meshes = meshCount();
  for (const Case& c : cases) {
    mel("setAttr sheetShape.modeU " + std::to_string(c.modeU));
    // Asked from another thread, as a render thread asks, while the main
    // thread serves its queue.
    std::vector<mxo::Shape> shapes;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      shapes = translate("sheetShape");
      done = true;
    });
    while (!done) MarloxThread::runMainThreadQueue();
    worker.join();
    EXPECT_EQ(mayahost::testing::lastTessellationThread(), std::this_thread::get_id()) << c.modeU;
    ASSERT_EQ(shapes.size(), 1u);
    const qeltest::MeshArrays a = arrays(shapes[0]);
    EXPECT_EQ(triangles(a), 2 * (c.xs.size() - 1)) << c.modeU;
    std::set<float> xs;
    for (size_t i = 0; i < a.positions.size(); i += 3) xs.insert(a.positions[i]);
    ASSERT_EQ(xs.size(), c.xs.size()) << c.modeU;
    size_t i = 0;
    for (float x : xs) EXPECT_NEAR(x, c.xs[i++], 1e-5) << c.modeU;
    EXPECT_EQ(meshCount(), meshes);  // the tessellation went again
  }
}

TEST_F(MeshExtractionTest, SubdivisionSurfacesAreTessellatedOneLevelDeep) {
  MFloatPointArray points;
  for (int i = 0; i < 8; ++i) points.append(MFloatPoint(i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f, i & 4 ? 1.0f : 0.0f));
  const int loops[] = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4, 2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
  MIntArray counts(6, 4), connects(loops, 24);
  MFnSubd subd;
  MStatus status;
  subd.createBaseMesh(false, 8, 6, points, counts, connects, MObject::kNullObj, &status);
  ASSERT_TRUE(status);
  build();
  const size_t meshes = meshCount();
  std::vector<mxo::Shape> shapes = translateMeshShapes(context->getContext(), subd.object());
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(triangles(arrays(shapes[0])), 48u);
  EXPECT_EQ(meshCount(), meshes);
}

TEST_F(MeshExtractionTest, TessellationsOfAnUpdateGoAgainAndAreNoNewsToTheContext) {
  mel("createNode transform -n sheet; createNode nurbsSurface -n sheetShape -p sheet;"
      "setAttr sheetShape.cached -type \"nurbsSurface\" 1 1 0 0 no 3 0 1 2 2 0 1 6 0 0 0 0 1 0 1 0 0 1 1 0 3 0 0 3 1 0;"
      "setAttr sheetShape.useChordHeightRatio 0; setAttr sheetShape.modeU 3; setAttr sheetShape.numberU 2;"
      "setAttr sheetShape.modeV 2; setAttr sheetShape.numberV 1");
  MFloatPointArray points;
  for (int i = 0; i < 4; ++i) points.append(MFloatPoint(i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f, 0.0f));
  MIntArray counts(1, 4);
  const int loop[] = {0, 1, 3, 2};
  MFnSubd subd;
  MStatus status;
  subd.createBaseMesh(false, 4, 1, points, counts, MIntArray(loop, 4), MObject::kNullObj, &status);
  ASSERT_TRUE(status);
  const size_t meshes = meshCount();
  build();
  ASSERT_TRUE(update());
  ASSERT_NE(meshOf("sheetShape"), nullptr);
  ASSERT_EQ(meshOf("sheetShape")->getElements().size(), 1u);
  EXPECT_EQ(triangles(arrays(meshOf("sheetShape")->getElements()[0].shape)), 8u);  // two cuts per span
  EXPECT_EQ(sceneShapes().size(), 2u);  // the sheet and the subdivision surface
  EXPECT_EQ(meshCount(), meshes);
  EXPECT_FALSE(context->needsUpdate());
  // An edit of the surface: tessellated again, and again nothing is left.
  mel("setAttr sheetShape.modeU 2");
  ASSERT_TRUE(update());
  EXPECT_EQ(triangles(arrays(meshOf("sheetShape")->getElements()[0].shape)), 4u);  // two cuts in all
  EXPECT_EQ(meshCount(), meshes);
  EXPECT_FALSE(context->needsUpdate());
}

TEST_F(MeshExtractionTest, ACubeReadFromASceneFileReachesTheRendererAsPolyCubeMakesIt) {
  ASSERT_TRUE(mayahost::Session::current().openScene(MESH_TEST_SCENES_DIR "/cube.ma"));
  EXPECT_TRUE(errors().empty()) << mayahost::Session::current().logText();
  mel("polyCube -n made");
  build();
  std::vector<mxo::Shape> read = translate("pCubeShape1"), made = translate("madeShape");
  ASSERT_EQ(read.size(), 1u);
  ASSERT_EQ(made.size(), 1u);
  const qeltest::MeshArrays a = arrays(read[0]), b = arrays(made[0]);
  EXPECT_EQ(triangles(a), 12u);
  EXPECT_EQ(a.positions, b.positions);
  EXPECT_EQ(a.normals, b.normals);
  EXPECT_EQ(a.texcoords, b.texcoords);
  EXPECT_EQ(a.vertexIndices, b.vertexIndices);
  ASSERT_EQ(a.texcoords.size(), 1u);
}

TEST_F(MeshExtractionTest, EveryPerPolygonQueryIsCheckedAndForeignCornersAreSkipped) {
  struct Case {
    const char* method;
    int nth;
    bool foreign;
    size_t triangles;
  };
  const Case cases[] = {
      {"polygonVertexCount", 1, false, 2},  // polygon 0 missing from the bound: no room for polygon 1
      {"getPolygonVertices", 1, false, 2},
      {"getFaceNormalIds", 2, false, 2},
      {"getPolygonTriangleVertices", 1, false, 3},
      {"getPolygonTriangleVertices", 3, true, 3},  // a vertex its polygon does not have
      {"getPolygonUV", 1, false, 4},
  };
  makeMesh("m", "mShape", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0}, {4, 4}, {0, 1, 2, 3, 1, 4, 5, 2});
  MFnMesh fn(node("mShape"));
  MFloatArray u(6, 1.0f), v(6, 1.0f);
  ASSERT_TRUE(fn.setUVs(u, v));
  MIntArray uvCounts(2, 4);
  const int ids[] = {0, 1, 2, 3, 1, 4, 5, 2};
  ASSERT_TRUE(fn.assignUVs(uvCounts, MIntArray(ids, 8)));
  build();
  for (const Case& c : cases) {
    mayahost::testing::clearMeshQueryFaults();
    mayahost::testing::failMeshQuery(c.method, c.nth, 1, c.foreign);
    std::vector<mxo::Shape> shapes = translate("mShape");
    ASSERT_EQ(shapes.size(), 1u) << c.method;
    const qeltest::MeshArrays a = arrays(shapes[0]);
    EXPECT_EQ(triangles(a), c.triangles) << c.method << " " << c.nth;
    // Every index names an entry the mesh has.
    EXPECT_EQ(a.vertexIndices, identity(3 * c.triangles)) << c.method;
    if (std::string(c.method) == "getPolygonUV") {
      // The corner whose query failed takes (0, 0); the others their UV.
      EXPECT_EQ(a.texcoords[0][0], 0.0f);
      EXPECT_EQ(a.texcoords[0][2], 1.0f);
    }
  }
}

TEST_F(MeshExtractionTest, ABufferThatCannotBeHadLeavesTheMeshOut) {
  makeMesh("m", "mShape", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0}, {4, 4}, {0, 1, 2, 3, 1, 4, 5, 2});
  material("a", 1);
  material("b", 1);
  mel("sets -e -fe aSG mShape.f[0]; sets -e -fe bSG mShape.f[1]");
  build();
  const size_t meshesBefore = qeltest::liveCount("Mesh");
  // The first group's buffers come; the second group's last one does not.
  static int allocations;
  allocations = 0;
  setMeshBufferAllocatorForTesting([](std::size_t bytes) { return ++allocations > 9 ? nullptr : std::malloc(bytes); });
  EXPECT_TRUE(translate("mShape").empty());
  EXPECT_EQ(allocations, 10);
  EXPECT_EQ(qeltest::liveCount("Mesh"), meshesBefore);  // the first group's mesh went too
  const std::vector<std::string> log = errors();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Not enough memory for the 2 triangles"), std::string::npos) << log[0];
  setMeshBufferAllocatorForTesting(nullptr);
  EXPECT_EQ(translate("mShape").size(), 2u);
}
