// NURBS and subdivision surfaces in the host stand-in: B-spline and
// rational evaluation against closed forms, the isoparm types and the
// chord-height refinement of the tessellation, edge swapping, surfaces read
// from scene files, and subdivision surfaces tessellated from their base.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNurbsSurface.h>
#include <maya/MFnSubd.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>
#include <maya/MTesselationParams.h>

#include "HostFixture.h"

namespace {

MObject nodeNamed(const std::string& name) {
  MSelectionList list;
  MObject node;
  if (list.add(name.c_str())) list.getDependNode(0, node);
  return node;
}

MDoubleArray knots(std::initializer_list<double> k) { return MDoubleArray(k); }

// A bicubic patch: one span each way over [0, 1], CVs on a 4 x 4 grid with
// heights h(i, j).
MObject bicubic(MObject parent = MObject::kNullObj) {
  MPointArray cvs;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) cvs.append(MPoint(i, (i * j) % 3, j));
  MFnNurbsSurface fn;
  MStatus status;
  MObject made = fn.create(cvs, knots({0, 0, 0, 1, 1, 1}), knots({0, 0, 0, 1, 1, 1}), 3, 3, MFnNurbsSurface::kOpen,
                           MFnNurbsSurface::kOpen, false, parent, &status);
  EXPECT_TRUE(status);
  return fn.object();
}

double bernstein3(int i, double t) {
  const double c[4] = {1, 3, 3, 1};
  return c[i] * std::pow(t, i) * std::pow(1 - t, 3 - i);
}

// A surface of degree 1 in V over [0, 1] and the given U knots and degree,
// its CVs along X at 0, 1, 2 ... (y = 0 and y = 1 at the V ends).
MObject strip(int degreeU, std::initializer_list<double> uKnots, const std::vector<double>& xs) {
  MPointArray cvs;
  for (double x : xs)
    for (int j = 0; j < 2; ++j) cvs.append(MPoint(x, j, 0));
  MFnNurbsSurface fn;
  fn.create(cvs, knots(uKnots), knots({0, 1}), static_cast<unsigned>(degreeU), 1, MFnNurbsSurface::kOpen,
            MFnNurbsSurface::kOpen, false);
  return fn.object();
}

MTesselationParams params(MTesselationParams::IsoparmType u, int uNumber, MTesselationParams::IsoparmType v,
                          int vNumber) {
  MTesselationParams p(MTesselationParams::kGeneralFormat, MTesselationParams::kTriangles);
  p.setUIsoparmType(u);
  p.setVIsoparmType(v);
  p.setUNumber(uNumber);
  p.setVNumber(vNumber);
  return p;
}

}  // namespace

using NurbsTest = HostTest;

TEST_F(NurbsTest, PointsOnTheSurfaceFollowTheBasis) {
  MFnNurbsSurface patch(bicubic());
  EXPECT_EQ(patch.numCVsInU(), 4);
  EXPECT_EQ(patch.numSpansInV(), 1);
  EXPECT_EQ(patch.formInU(), MFnNurbsSurface::kOpen);
  double u0, u1, v0, v1;
  ASSERT_TRUE(patch.getKnotDomain(u0, u1, v0, v1));
  EXPECT_EQ(u1, 1.0);
  // One span of end-clamped knots: the Bezier patch.
  for (double u : {0.0, 0.3, 0.5, 1.0})
    for (double v : {0.0, 0.25, 0.9}) {
      double y = 0;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) y += bernstein3(i, u) * bernstein3(j, v) * ((i * j) % 3);
      MPoint p;
      ASSERT_TRUE(patch.getPointAtParam(u, v, p));
      EXPECT_NEAR(p.x, 3 * u, 1e-12);
      EXPECT_NEAR(p.y, y, 1e-12);
      EXPECT_NEAR(p.z, 3 * v, 1e-12);
    }
  MPoint outside;
  EXPECT_FALSE(patch.getPointAtParam(1.5, 0, outside));

  // A rational quadratic quarter circle (weights 1, sqrt(1/2), 1) swept
  // along Z lies on the unit circle.
  MPointArray cvs;
  const double w = std::sqrt(0.5);
  for (MPoint p : {MPoint(1, 0, 0, 1), MPoint(1, 1, 0, w), MPoint(0, 1, 0, 1)})
    for (int j = 0; j < 2; ++j) cvs.append(MPoint(p.x, p.y, j, p.w));
  MFnNurbsSurface arc;
  ASSERT_TRUE(arc.create(cvs, knots({0, 0, 1, 1}), knots({0, 1}), 2, 1, MFnNurbsSurface::kOpen,
                         MFnNurbsSurface::kOpen, true) != MObject::kNullObj);
  for (double u : {0.1, 0.5, 0.77}) {
    MPoint p;
    arc.getPointAtParam(u, 0.5, p);
    EXPECT_NEAR(p.x * p.x + p.y * p.y, 1.0, 1e-12) << u;
  }
}

TEST_F(NurbsTest, IsoparmTypesCutTheSurfaceOrItsSpans) {
  // Degree 1 in U with three spans of lengths 1, 1 and 4 (knots 0 1 2 3).
  MFnNurbsSurface fn(strip(1, {0, 1, 2, 3}, {0, 1, 2, 6}));
  ASSERT_EQ(fn.numSpansInU(), 3);
  struct Case {
    MTesselationParams::IsoparmType type;
    int number;
    std::vector<double> xs;  // X of the isoparms along U
  };
  const Case cases[] = {
      {MTesselationParams::kSurfaceEquiSpaced, 2, {0, 1.5, 6}},     // parameters 0, 1.5, 3
      {MTesselationParams::kSpanEquiSpaced, 2, {0, 0.5, 1, 1.5, 2, 4, 6}},
      {MTesselationParams::kSurface3DEquiSpaced, 2, {0, 3, 6}},      // half the length
      {MTesselationParams::kInvalidIsoparmType, 1, {0, 1, 2, 6}},    // unset: per span
  };
  MObject parent = fn.parent(0);
  for (const Case& c : cases) {
    MStatus status;
    MObject mesh = fn.tesselate(params(c.type, c.number, MTesselationParams::kSurfaceEquiSpaced, 1), parent, &status);
    ASSERT_TRUE(status);
    EXPECT_TRUE(MFnDagNode(mesh).hasParent(parent));
    MFnMesh m(mesh);
    ASSERT_EQ(m.numVertices(), static_cast<int>(2 * c.xs.size())) << c.type;
    EXPECT_EQ(m.numPolygons(), static_cast<int>(2 * (c.xs.size() - 1)));
    MPointArray points;
    m.getPoints(points);
    for (size_t i = 0; i < c.xs.size(); ++i) EXPECT_NEAR(points[static_cast<unsigned>(2 * i)].x, c.xs[i], 1e-9) << c.type;
    // Triangles wind with dS/du x dS/dv (+Z here).
    MVector normal;
    m.getPolygonNormal(0, normal);
    EXPECT_NEAR(normal.z, 1.0, 1e-12);
    // UVs are the parameters scaled to 0 to 1.
    MFloatArray us, vs;
    m.getUVs(us, vs);
    EXPECT_EQ(us[0], 0.0f);
    EXPECT_EQ(us[static_cast<unsigned>(2 * (c.xs.size() - 1))], 1.0f);
  }
}

TEST_F(NurbsTest, ChordHeightRefinesCurvedSpansAndSwappingTakesTheShortDiagonal) {
  // A quarter circle of radius 1 in U (rational), straight in V.
  MPointArray cvs;
  const double w = std::sqrt(0.5);
  for (MPoint p : {MPoint(1, 0, 0, 1), MPoint(1, 1, 0, w), MPoint(0, 1, 0, 1)})
    for (int j = 0; j < 2; ++j) cvs.append(MPoint(p.x, p.y, j, p.w));
  MFnNurbsSurface arc;
  arc.create(cvs, knots({0, 0, 1, 1}), knots({0, 1}), 2, 1, MFnNurbsSurface::kOpen, MFnNurbsSurface::kOpen, true);
  MTesselationParams p = params(MTesselationParams::kSurfaceEquiSpaced, 1, MTesselationParams::kSurfaceEquiSpaced, 1);
  EXPECT_EQ(MFnMesh(arc.tesselate(p, arc.parent(0))).numVertices(), 4);
  p.setSubdivisionFlag(MTesselationParams::kUseChordHeightRatio, true);
  p.setChordHeightRatio(0.09);
  // The chord height over the chord: 0.207 for 90 degrees, 0.0995 for 45,
  // 0.049 for 22.5.
  EXPECT_EQ(MFnMesh(arc.tesselate(p, arc.parent(0))).numVertices(), 2 * 5);

  // A cell whose diagonal from corner (0, 0) is the long one.
  MPointArray skew;
  for (MPoint q : {MPoint(0, 0, 0), MPoint(0, 1, 0), MPoint(1, 0, 0), MPoint(3, 1, 0)}) skew.append(q);
  MFnNurbsSurface cell;
  cell.create(skew, knots({0, 1}), knots({0, 1}), 1, 1, MFnNurbsSurface::kOpen, MFnNurbsSurface::kOpen, false);
  MTesselationParams one = params(MTesselationParams::kSurfaceEquiSpaced, 1, MTesselationParams::kSurfaceEquiSpaced, 1);
  MIntArray counts, vertices;
  MFnMesh(cell.tesselate(one, cell.parent(0))).getTriangles(counts, vertices);
  EXPECT_EQ(std::vector<int>(vertices.begin(), vertices.end()), (std::vector<int>{0, 2, 3, 0, 3, 1}));
  one.setSubdivisionFlag(MTesselationParams::kUseTriangleEdgeSwapping, true);
  MFnMesh(cell.tesselate(one, cell.parent(0))).getTriangles(counts, vertices);
  EXPECT_EQ(std::vector<int>(vertices.begin(), vertices.end()), (std::vector<int>{0, 2, 1, 2, 3, 1}));
}

TEST_F(NurbsTest, SurfacesReadFromSceneFilesAndWriteBack) {
  // As the host writes a degree 1 square patch, with a trim-free value.
  mel("createNode transform -n sq; createNode nurbsSurface -n sqShape -p sq;"
      "setAttr sqShape.cached -type \"nurbsSurface\" 1 1 0 0 no 2 0 1 2 0 1 4 0 0 0 0 0 1 1 0 0 1 0 1;");
  MFnNurbsSurface fn(nodeNamed("sqShape"));
  EXPECT_EQ(fn.numCVsInU(), 2);
  MPoint p;
  ASSERT_TRUE(fn.getPointAtParam(0.5, 0.25, p));
  EXPECT_NEAR(p.x, 0.5, 1e-12);
  EXPECT_NEAR(p.z, 0.25, 1e-12);
  // A value whose counts do not hold is a surface that does not read.
  mel("createNode nurbsSurface -n badShape; setAttr badShape.cached -type \"nurbsSurface\" 1 1 0 0 no 2 0 1 2 0 1 9 0 0 0;");
  MStatus status;
  MFnNurbsSurface(nodeNamed("badShape")).numCVsInU(&status);
  EXPECT_FALSE(status);
  EXPECT_TRUE(session().logContains("does not read"));

  // One made through the API survives a save.
  MFnNurbsSurface patch(bicubic());
  const std::string name = patch.name().asChar();
  std::string dir = (std::filesystem::temp_directory_path() / "nurbs_XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string file = dir + "/surface.ma";
  mel("file -rename \"" + file + "\"; file -f -s -type \"mayaAscii\"");
  session().newScene();
  ASSERT_TRUE(session().openScene(file));
  std::filesystem::remove_all(dir);
  MFnNurbsSurface read(nodeNamed(name));
  ASSERT_TRUE(read.getPointAtParam(0.3, 0.9, p));
  MPoint expected;
  MFnNurbsSurface again(bicubic());
  again.getPointAtParam(0.3, 0.9, expected);
  EXPECT_NEAR(p.distanceTo(expected), 0, 1e-12);
}

TEST_F(NurbsTest, SubdivisionSurfacesTessellateTheirBaseMesh) {
  MFloatPointArray points;
  for (int i = 0; i < 8; ++i) points.append(MFloatPoint(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
  MIntArray counts, connects;
  for (int i = 0; i < 6; ++i) counts.append(4);
  for (int v : {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3}) connects.append(v);
  MFnSubd subd;
  MStatus status;
  MObject transform = subd.createBaseMesh(false, 8, 6, points, counts, connects, MObject::kNullObj, &status);
  ASSERT_TRUE(status);
  EXPECT_EQ(subd.polygonBaseMeshCount(), 6);
  MObject mesh = subd.tesselate(false, 1, 1, transform, &status);
  ASSERT_TRUE(status);
  EXPECT_EQ(MFnMesh(mesh).numPolygons(), 24);
  EXPECT_EQ(MFnMesh(subd.tesselate(false, 0, 1, transform)).numPolygons(), 6);
  subd.tesselate(false, -1, 1, transform, &status);
  EXPECT_FALSE(status);
}
