#pragma once
// NURBS surfaces: their control points, knots, degrees and forms, their
// evaluation and their tessellation into polygon meshes. Internal to the
// host library.
//
// Knots are kept in the host's form: numCVs + degree - 1 of them, the
// extreme knot at each end of the full knot vector left out. CVs are kept
// u-major (V varies fastest), as x y z w with x y z the point itself (not
// multiplied by its weight). Forms: 0 open, 1 closed, 2 periodic (a
// periodic surface repeats its first degree CVs at the end).

#include <memory>
#include <string>
#include <vector>

#include "internal/Host.h"
#include "internal/MeshData.h"

namespace mayahost {
namespace detail {

struct NurbsSurfaceGeometry {
  int degreeU = 3, degreeV = 3;
  int formU = 0, formV = 0;
  bool rational = false;
  std::vector<double> knotsU, knotsV;
  int cvsU = 0, cvsV = 0;
  std::vector<double> cvs;

  // Whether the counts agree with each other (why not, when asked).
  bool valid(std::string* why = nullptr) const;
  // The parameter range: [knots[degree - 1], knots[numKnots - degree]].
  void domain(double& u0, double& u1, double& v0, double& v1) const;
  // The point at (u, v), parameters clamped to the domain.
  void evaluate(double u, double v, double out[3]) const;
};

// Reads a "nurbsSurface" value as a scene file writes it, as numbers:
// degreeU degreeV formU formV rational, then the U knots (a count, then
// the knots), the V knots likewise, then the CV count and the CVs (3 or,
// when rational, 4 numbers each). Anything after the CVs (trims) is left.
bool parseNurbsSurface(const std::vector<double>& words, NurbsSurfaceGeometry& out, std::string* error);
// The same numbers, for writing a surface back.
std::vector<double> nurbsSurfaceWords(const NurbsSurfaceGeometry& s);

// An MFn::kNurbsSurfaceData object holding the surface.
MObject nurbsDataObject(std::shared_ptr<NurbsSurfaceGeometry> s);
const NurbsSurfaceGeometry* nurbsGeometryOf(const MObject& data);  // null when it has none

// The surface of a NURBS surface shape: its "create" input when that is
// connected and holds a surface, else its "cached" surface (from a file or
// made through the API). Null when it has none that reads.
std::shared_ptr<const NurbsSurfaceGeometry> surfaceOfShape(Host& h, const NodePtr& shape);

// How a surface is cut into polygons.
struct NurbsTessellation {
  // Per direction: 1 equal lengths over the surface in 3D, 2 equal
  // parameter steps over the surface, 3 equal parameter steps in each span;
  // anything else counts as 3. number: the steps (at least 1).
  int uType = 3, vType = 3;
  int uNumber = 1, vNumber = 1;
  // Steps are halved where the chord height exceeds this ratio of the chord.
  bool useChordHeightRatio = false;
  double chordHeightRatio = 0.1;
  // Each grid cell's two triangles share its shorter diagonal.
  bool edgeSwap = false;
  bool quads = false;
};

// The grid of points at the chosen parameters, as triangles (or quads),
// wound with the surface (dS/du x dS/dv), with one UV set ("map1") of the
// parameters scaled to 0 to 1, and smooth edges.
std::shared_ptr<MeshGeometry> tessellateSurface(const NurbsSurfaceGeometry& s, const NurbsTessellation& t);

// The parameters of one direction: the surface's range cut as asked, the
// ends included.
std::vector<double> isoparms(const NurbsSurfaceGeometry& s, bool inU, int type, int number);

}  // namespace detail
}  // namespace mayahost
