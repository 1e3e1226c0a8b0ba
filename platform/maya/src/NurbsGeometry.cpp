// NURBS surfaces: B-spline evaluation by the Cox-de Boor recursion (Cox
// 1972, "The numerical evaluation of B-splines"; de Boor 1972, "On
// calculating with B-splines"), rational surfaces in homogeneous form, and
// their tessellation on a grid of isoparms.
#include "internal/NurbsGeometry.h"

#include <algorithm>
#include <cmath>

#include "internal/Graph.h"

namespace mayahost {
namespace detail {

namespace {

// Also the size of the stack arrays in basis and evaluate, which hold kMaxDegree + 1 values. The
// checks in valid and parseNurbsSurface keep a larger degree from reaching them.
constexpr int kMaxDegree = 7;
// 4,194,304 control points, tested by the parser before it reserves memory for them.
constexpr size_t kMaxCvs = 1u << 22;
// Caps the count given to isoparms and stops refine from splitting further.
constexpr size_t kMaxIsoparms = 4096;

// The full knot vector: the host's knots with the extreme knot repeated at
// each end (those two never weigh in the domain).
class FullKnots {
 public:
  // Keeps a reference and copies nothing, so the vector must outlive this object. It must not be
  // empty, since front() and back() are used.
  explicit FullKnots(const std::vector<double>& k) : k_(k) {}
  // For a cubic with 4 CVs the knots 0 0 0 1 1 1 read as 0 0 0 0 1 1 1 1: index 0 gives the first,
  // 1 to 6 the stored ones, and 7 the last again.
  double operator[](size_t i) const { return i == 0 ? k_.front() : i - 1 < k_.size() ? k_[i - 1] : k_.back(); }

 private:
  const std::vector<double>& k_;
};

// The span s (K[s] <= u < K[s + 1], p <= s < cvs) that holds u; u at the
// end of the domain falls in the last non-empty span.
int spanOf(const FullKnots& K, int p, int cvs, double u) {
  // Steps back over spans of zero width at the end, as repeated end knots make them, so the result
  // is a span in which the recursion can divide.
  int s = cvs - 1;
  while (s > p && !(K[static_cast<size_t>(s)] < K[static_cast<size_t>(s) + 1])) --s;
  if (u >= K[static_cast<size_t>(s) + 1]) return s;
  // Binary search for the last index with K[index] <= u. The caller must have clamped u to the
  // domain, so the condition holds at lo from the start. The last such index also skips repeated
  // knots.
  int lo = p, hi = s;
  while (lo < hi) {
    // Rounds up so that lo = mid makes progress: with lo 3 and hi 4, mid is 4. Rounding down would
    // give 3 and never end.
    const int mid = (lo + hi + 1) / 2;
    if (K[static_cast<size_t>(mid)] <= u) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// The p + 1 basis functions N(s - p .. s, p) at u, by the Cox-de Boor
// recursion raised one degree at a time from N(s, 0) = 1.
void basis(const FullKnots& K, int s, int p, double u, double* N) {
  // Only entry 0 is 1 and the rest are zero, which is degree 0. Each pass then needs only the row
  // before it.
  double prev[kMaxDegree + 1] = {1};
  for (int d = 1; d <= p; ++d) {
    double next[kMaxDegree + 1];
    for (int j = 0; j <= d; ++j) {
      // The functions that are non-zero on span s run from s - d to s. The highest knot read is s
      // + d + 1, at most cvs + p, which is the last index of the full vector.
      const int i = s - d + j;
      const double Ki = K[static_cast<size_t>(i)], Kid = K[static_cast<size_t>(i + d)];
      const double Ki1 = K[static_cast<size_t>(i + 1)], Kid1 = K[static_cast<size_t>(i + d + 1)];
      // A zero-width knot interval contributes 0, in place of dividing by zero. The tests on j
      // leave out the neighbours that do not exist at the two ends of the row.
      const double left = j >= 1 && Kid > Ki ? (u - Ki) / (Kid - Ki) * prev[j - 1] : 0.0;
      const double right = j <= d - 1 && Kid1 > Ki1 ? (Kid1 - u) / (Kid1 - Ki1) * prev[j] : 0.0;
      // For degree 1 with full knots 0 0 1 1 and u = 0.25, s is 1 and the row becomes 0.75, 0.25.
      // The values sum to 1.
      next[j] = left + right;
    }
    std::copy(next, next + d + 1, prev);
  }
  std::copy(prev, prev + p + 1, N);
}

double distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

// ---- The surface -------------------------------------------------------------------------

bool NurbsSurfaceGeometry::valid(std::string* why) const {
  // Stores the reason when the caller asked for one and returns false, so each check below is a
  // single return.
  auto no = [&](const std::string& m) {
    if (why) *why = m;
    return false;
  };
  // The order of the checks matters: the degrees are bounded before they are used to work out
  // counts, and the counts are confirmed before domain() indexes the knots.
  if (degreeU < 1 || degreeU > kMaxDegree || degreeV < 1 || degreeV > kMaxDegree)
    return no("a degree outside 1 to " + std::to_string(kMaxDegree));
  if (formU < 0 || formU > 2 || formV < 0 || formV > 2) return no("an unknown form");
  if (cvsU <= degreeU || cvsV <= degreeV) return no("fewer CVs than the degree needs");
  // The host stores two knots fewer than the textbook count: 4 CVs of degree 3 need 4 + 3 - 1 = 6.
  if (knotsU.size() != static_cast<size_t>(cvsU + degreeU - 1) || knotsV.size() != static_cast<size_t>(cvsV + degreeV - 1))
    return no("knot counts that do not match the CVs");
  // Every CV takes four numbers, x, y, z and weight, even on a surface that is not rational.
  if (cvs.size() != 4 * static_cast<size_t>(cvsU) * static_cast<size_t>(cvsV)) return no("a CV count that does not match");
  for (const auto* k : {&knotsU, &knotsV}) {
    // Equal neighbours are allowed, since repeated knots are how a surface is clamped or creased.
    // Only a decrease is refused.
    for (size_t i = 0; i < k->size(); ++i)
      if (!std::isfinite((*k)[i]) || (i > 0 && (*k)[i] < (*k)[i - 1])) return no("knots that decrease or are not numbers");
  }
  for (double c : cvs)
    if (!std::isfinite(c)) return no("a CV that is not a number");
  // Weights sit at every fourth number, starting at index 3. With all of them positive, the
  // divisor in evaluate does not vanish inside the domain.
  for (size_t i = 3; i < cvs.size(); i += 4)
    if (!(cvs[i] > 0)) return no("a weight that is not positive");
  double u0, u1, v0, v1;
  domain(u0, u1, v0, v1);
  // spanOf needs a span of non-zero width, and tessellateSurface divides by the length of each
  // range.
  if (!(u1 > u0) || !(v1 > v0)) return no("an empty parameter range");
  return true;
}

// Reads the knots at degree - 1 and at size - degree. With the cubic knots 0 1 2 3 4 5 these are
// indices 2 and 3, so the domain is 2 to 3 and the outer knots only shape the basis.
void NurbsSurfaceGeometry::domain(double& u0, double& u1, double& v0, double& v1) const {
  u0 = knotsU[static_cast<size_t>(degreeU - 1)];
  u1 = knotsU[knotsU.size() - static_cast<size_t>(degreeU)];
  v0 = knotsV[static_cast<size_t>(degreeV - 1)];
  v1 = knotsV[knotsV.size() - static_cast<size_t>(degreeV)];
}

void NurbsSurfaceGeometry::evaluate(double u, double v, double out[3]) const {
  double u0, u1, v0, v1;
  domain(u0, u1, v0, v1);
  // Parameters outside the domain are pulled to its edge. spanOf depends on this, and callers get
  // the border point and no extrapolation.
  u = std::min(std::max(u, u0), u1);
  v = std::min(std::max(v, v0), v1);
  const FullKnots KU(knotsU), KV(knotsV);
  const int su = spanOf(KU, degreeU, cvsU, u), sv = spanOf(KV, degreeV, cvsV, v);
  double Nu[kMaxDegree + 1], Nv[kMaxDegree + 1];
  basis(KU, su, degreeU, u, Nu);
  basis(KV, sv, degreeV, v, Nv);
  double sum[4] = {0, 0, 0, 0};
  for (int a = 0; a <= degreeU; ++a)
    for (int b = 0; b <= degreeV; ++b) {
      const size_t i = static_cast<size_t>(su - degreeU + a), j = static_cast<size_t>(sv - degreeV + b);
      // V runs fastest: with cvsV = 4, the CV at i = 2, j = 1 starts at 4 * (2 * 4 + 1) = 36.
      const double* cv = &cvs[4 * (i * static_cast<size_t>(cvsV) + j)];
      // Positions are stored without their weight, so it is multiplied in here and divided out
      // again by sum[3].
      const double weight = Nu[a] * Nv[b] * cv[3];
      for (int c = 0; c < 3; ++c) sum[c] += weight * cv[c];
      sum[3] += weight;
    }
  for (int c = 0; c < 3; ++c) out[c] = sum[3] != 0 ? sum[c] / sum[3] : 0.0;
}

// ---- Values --------------------------------------------------------------------------------

bool parseNurbsSurface(const std::vector<double>& w, NurbsSurfaceGeometry& s, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = "nurbsSurface: " + m;
    return false;
  };
  size_t i = 0;
  auto next = [&](double& v) {
    if (i >= w.size()) return false;
    v = w[i++];
    return true;
  };
  // Reads a count and refuses it when missing, negative, fractional, not a number or too large for
  // what is left. With 12 words left and 3 per item, 4 passes and 5 does not. This comes before
  // the cast and before memory is taken.
  auto count = [&](size_t& n, size_t per) {
    double c;
    if (!next(c) || !(c >= 0) || c != std::floor(c) || c * static_cast<double>(per) > static_cast<double>(w.size() - i))
      return false;
    n = static_cast<size_t>(c);
    return true;
  };
  double head[5];
  for (double& h : head)
    if (!next(h)) return fail("the degrees, forms and rational flag are missing");
  s.degreeU = static_cast<int>(head[0]);
  s.degreeV = static_cast<int>(head[1]);
  s.formU = static_cast<int>(head[2]);
  s.formV = static_cast<int>(head[3]);
  s.rational = head[4] != 0;
  if (s.degreeU < 1 || s.degreeU > kMaxDegree || s.degreeV < 1 || s.degreeV > kMaxDegree)
    return fail("a degree outside 1 to " + std::to_string(kMaxDegree));
  // U and then V, each as a count followed by its knots. nurbsSurfaceWords writes the same layout,
  // so the two must change together.
  for (auto* knots : {&s.knotsU, &s.knotsV}) {
    size_t n;
    if (!count(n, 1)) return fail("a knot count is missing or larger than the values that follow it");
    knots->assign(w.begin() + static_cast<long>(i), w.begin() + static_cast<long>(i + n));
    i += n;
  }
  if (s.knotsU.size() + 1 < static_cast<size_t>(s.degreeU) + 1 || s.knotsV.size() + 1 < static_cast<size_t>(s.degreeV) + 1)
    return fail("too few knots");
  // The knot rule solved for the CVs: 6 knots of degree 3 give 6 - 3 + 1 = 4.
  s.cvsU = static_cast<int>(s.knotsU.size()) - s.degreeU + 1;
  s.cvsV = static_cast<int>(s.knotsV.size()) - s.degreeV + 1;
  const size_t per = s.rational ? 4 : 3;
  size_t n;
  if (!count(n, per)) return fail("the CV count is missing or larger than the values that follow it");
  if (n > kMaxCvs || n != static_cast<size_t>(s.cvsU) * static_cast<size_t>(s.cvsV))
    return fail("the CV count does not match the knots");
  s.cvs.clear();
  s.cvs.reserve(4 * n);
  for (size_t k = 0; k < n; ++k, i += per) {
    // Always stores four numbers, filling in a weight of 1 when the words carry none, so evaluate
    // needs no separate path.
    s.cvs.insert(s.cvs.end(), {w[i], w[i + 1], w[i + 2], s.rational ? w[i + 3] : 1.0});
  }
  std::string why;
  // The last word on the surface. On any failure s may be partly filled, so the caller must not
  // use it after false.
  if (!s.valid(&why)) return fail(why);
  return true;
}

// The inverse of parseNurbsSurface. Weights are written only when rational is set, matching the
// three or four words per CV that the parser expects.
std::vector<double> nurbsSurfaceWords(const NurbsSurfaceGeometry& s) {
  std::vector<double> w = {static_cast<double>(s.degreeU), static_cast<double>(s.degreeV),
                           static_cast<double>(s.formU), static_cast<double>(s.formV), s.rational ? 1.0 : 0.0};
  for (const auto* knots : {&s.knotsU, &s.knotsV}) {
    w.push_back(static_cast<double>(knots->size()));
    w.insert(w.end(), knots->begin(), knots->end());
  }
  w.push_back(static_cast<double>(s.cvs.size() / 4));
  for (size_t i = 0; i + 3 < s.cvs.size(); i += 4) {
    w.insert(w.end(), {s.cvs[i], s.cvs[i + 1], s.cvs[i + 2]});
    if (s.rational) w.push_back(s.cvs[i + 3]);
  }
  return w;
}

MObject nurbsDataObject(std::shared_ptr<NurbsSurfaceGeometry> s) {
  auto d = std::make_shared<DataObject>();
  d->kind = MFn::kNurbsSurfaceData;
  d->payload = std::move(s);
  return MObject(d);
}

// The pointer is borrowed from the data object and lasts only as long as that holds the payload.
// The type test comes first because the casts check nothing themselves.
const NurbsSurfaceGeometry* nurbsGeometryOf(const MObject& data) {
  if (!data.hasFn(MFn::kNurbsSurfaceData)) return nullptr;
  auto* d = static_cast<DataObject*>(data.data().get());
  return d && d->payload ? static_cast<const NurbsSurfaceGeometry*>(d->payload.get()) : nullptr;
}

namespace {

// Shares ownership of the payload, so the surface stays alive after the data handle it came from
// is gone.
std::shared_ptr<const NurbsSurfaceGeometry> payloadOf(const MObject& data) {
  if (!nurbsGeometryOf(data)) return nullptr;
  auto* d = static_cast<DataObject*>(data.data().get());
  return std::static_pointer_cast<const NurbsSurfaceGeometry>(d->payload);
}

}  // namespace

std::shared_ptr<const NurbsSurfaceGeometry> surfaceOfShape(Host& h, const NodePtr& shape) {
  PlugRef create, cached;
  // A connected "create" wins over the stored surface. If it delivers no surface, the search goes
  // on to "cached".
  if (nodePlug(shape, "create", create) && incoming(h, create)) {
    if (auto s = payloadOf(readDatum(h, create).obj)) return s;
  }
  if (!nodePlug(shape, "cached", cached)) return nullptr;
  Datum d = readDatum(h, cached);
  if (auto s = payloadOf(d.obj)) return s;
  if (d.nums.empty()) return nullptr;
  // A surface as a file wrote it: read once per change of the node.
  NodeData& n = *shape;
  // The parsed surface is kept on the node with the edit count it was read at, so a later edit
  // makes it stale.
  if (n.meshCache.isNull() || n.meshCacheEdits != n.edits) {
    auto s = std::make_shared<NurbsSurfaceGeometry>();
    std::string error;
    // The condition is evaluated before either branch, so s is filled in before it is moved into
    // the data object.
    n.meshCache = parseNurbsSurface(d.nums, *s, &error) ? nurbsDataObject(std::move(s)) : MObject();
    n.meshCacheEdits = n.edits;
    if (n.meshCache.isNull()) h.append(LogKind::Warning, "The surface of " + n.name + " does not read: " + error + ".");
  }
  return payloadOf(n.meshCache);
}

// ---- Tessellation ----------------------------------------------------------------------------

std::vector<double> isoparms(const NurbsSurfaceGeometry& s, bool inU, int type, int number) {
  double u0, u1, v0, v1;
  s.domain(u0, u1, v0, v1);
  const double a = inU ? u0 : v0, b = inU ? u1 : v1;
  // At least one step, so both ends of the domain are returned even for a zero or negative number.
  const int n = std::max(1, std::min(number, static_cast<int>(kMaxIsoparms)));
  std::vector<double> out;
  // Equal steps in the parameter: 0 to 2 with n = 4 gives 0, 0.5, 1, 1.5 and 2.
  if (type == 2) {
    for (int k = 0; k <= n; ++k) out.push_back(a + (b - a) * k / n);
    return out;
  }
  if (type == 1) {
    // Equal lengths along the middle isoparm of the other direction.
    const double other = inU ? (v0 + v1) / 2 : (u0 + u1) / 2;
    const int samples = 32 * n;
    // length[k] is the distance along the curve up to sample k, with 32 samples per wanted step.
    // It never decreases, so it can be searched from front to back.
    std::vector<double> length(static_cast<size_t>(samples) + 1, 0.0);
    double prev[3], here[3];
    for (int k = 0; k <= samples; ++k) {
      const double t = a + (b - a) * k / samples;
      if (inU) s.evaluate(t, other, here);
      else s.evaluate(other, t, here);
      if (k > 0) length[static_cast<size_t>(k)] = length[static_cast<size_t>(k) - 1] + distance(prev, here);
      std::copy(here, here + 3, prev);
    }
    const double total = length.back();
    // A middle isoparm that collapses to a point has no length to divide, so equal parameter steps
    // are used.
    if (!(total > 0)) return isoparms(s, inU, 2, number);
    out.push_back(a);
    // Not reset inside the loop: the wanted length grows with k, so the search only moves forward.
    size_t at = 0;
    for (int k = 1; k < n; ++k) {
      const double want = total * k / n;
      while (at + 1 < length.size() && length[at + 1] < want) ++at;
      const double span = length[at + 1] - length[at];
      // Places the value linearly between two samples. If the length goes from 4 to 6 and 5 is
      // wanted, f is 0.5.
      const double f = span > 0 ? (want - length[at]) / span : 0;
      out.push_back(a + (b - a) * (static_cast<double>(at) + f) / samples);
    }
    // The end is added as it is, so that rounding cannot leave the surface short of its border.
    out.push_back(b);
    return out;
  }
  // Each span of the knots, in equal steps.
  const std::vector<double>& knots = inU ? s.knotsU : s.knotsV;
  // The distinct knots within the domain, in rising order. Repeated knots would otherwise give
  // spans of zero width and duplicate rows.
  std::vector<double> breaks;
  for (double k : knots)
    if (k >= a && k <= b && (breaks.empty() || k > breaks.back())) breaks.push_back(k);
  // Each span adds its start and inner steps but not its end, which the next span adds. Breaks 0,
  // 1, 3 with n = 2 give 0, 0.5, 1, 2, and then b adds 3.
  for (size_t i = 0; i + 1 < breaks.size(); ++i)
    for (int k = 0; k < n; ++k) out.push_back(breaks[i] + (breaks[i + 1] - breaks[i]) * k / n);
  out.push_back(b);
  return out;
}

namespace {

// Halves the steps of one direction where, along any isoparm of the other,
// the chord height exceeds ratio times the chord; a few rounds at most.
void refine(const NurbsSurfaceGeometry& s, bool inU, std::vector<double>& params, const std::vector<double>& across,
            double ratio) {
  // A round can at most double the number of steps, and the next one tests the halves again.
  for (int round = 0; round < 8 && params.size() < kMaxIsoparms; ++round) {
    std::vector<double> out = {params.front()};
    bool split = false;
    for (size_t i = 0; i + 1 < params.size(); ++i) {
      const double t0 = params[i], t1 = params[i + 1], tm = (t0 + t1) / 2;
      bool coarse = false;
      for (double o : across) {
        double p0[3], p1[3], pm[3];
        if (inU) {
          s.evaluate(t0, o, p0), s.evaluate(t1, o, p1), s.evaluate(tm, o, pm);
        } else {
          s.evaluate(o, t0, p0), s.evaluate(o, t1, p1), s.evaluate(o, tm, pm);
        }
        const double mid[3] = {(p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2, (p0[2] + p1[2]) / 2};
        const double chord = distance(p0, p1);
        // Compares the surface at the middle parameter with the middle of the chord. With a chord
        // of 2 and a ratio of 0.1, a gap above 0.2 splits the step. A zero chord is skipped,
        // having no length to compare with.
        if (chord > 0 && distance(pm, mid) > ratio * chord) {
          coarse = true;
          break;
        }
      }
      // Splits only while there is room under the cap; the end of the step is added either way, so
      // no existing isoparm is lost.
      if (coarse && out.size() + 2 < kMaxIsoparms) {
        out.push_back(tm);
        split = true;
      }
      out.push_back(t1);
    }
    params = std::move(out);
    if (!split) return;
  }
}

}  // namespace

std::shared_ptr<MeshGeometry> tessellateSurface(const NurbsSurfaceGeometry& s, const NurbsTessellation& t) {
  std::vector<double> us = isoparms(s, true, t.uType, t.uNumber), vs = isoparms(s, false, t.vType, t.vNumber);
  if (t.useChordHeightRatio && t.chordHeightRatio > 0) {
    // U is refined first, and V is then measured along the refined U isoparms, so swapping the two
    // calls can change the grid.
    refine(s, true, us, vs, t.chordHeightRatio);
    refine(s, false, vs, us, t.chordHeightRatio);
  }
  double u0, u1, v0, v1;
  s.domain(u0, u1, v0, v1);
  auto g = std::make_shared<MeshGeometry>();
  const int nu = static_cast<int>(us.size()), nv = static_cast<int>(vs.size());
  MeshUvSet uv;
  uv.name = "map1";
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      double p[3];
      s.evaluate(us[static_cast<size_t>(i)], vs[static_cast<size_t>(j)], p);
      g->points.insert(g->points.end(), {p[0], p[1], p[2]});
      // UVs are the parameters scaled to 0 to 1 over the domain, so they do not depend on the
      // range of the knots.
      uv.u.push_back(static_cast<float>((us[static_cast<size_t>(i)] - u0) / (u1 - u0)));
      uv.v.push_back(static_cast<float>((vs[static_cast<size_t>(j)] - v0) / (v1 - v0)));
    }
  // Matches the order in which the points were added, with j fastest. The UVs share this index.
  auto at = [&](int i, int j) { return i * nv + j; };
  auto length = [&](int a, int b) {
    return distance(&g->points[3 * static_cast<size_t>(a)], &g->points[3 * static_cast<size_t>(b)]);
  };
  auto add = [&](std::initializer_list<int> face) {
    g->counts.push_back(static_cast<int>(face.size()));
    g->connects.insert(g->connects.end(), face);
  };
  for (int i = 0; i + 1 < nu; ++i)
    for (int j = 0; j + 1 < nv; ++j) {
      const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      if (t.quads) {
        add({a, b, c, d});
      } else if (t.edgeSwap && length(b, d) < length(a, c)) {
        add({a, b, d});
        add({b, c, d});
      } else {
        add({a, b, c});
        add({a, c, d});
      }
    }
  uv.faceVertexUvs = g->connects;  // one UV per grid point
  g->uvSets.push_back(std::move(uv));
  // Needs the finished counts and connects, so it follows the last face.
  g->buildEdges(true);
  return g;
}

}  // namespace detail
}  // namespace mayahost
