// Animation curves: the animCurve node types, their keys, and what their
// output is at the time a read evaluates at (the current time, or the time
// of a timed MDGContext).
//
// Keys are (time or input, value) pairs in "keyTimeValue"; key times are in
// the scene's time unit. Between two keys the curve follows the out tangent
// of the first: "step" (5) holds the first value, "step next" (10) takes the
// second, and every other tangent type is interpolated linearly (the
// stand-in does not evaluate spline tangents). Before the first key and
// after the last, "preInfinity" and "postInfinity" hold the end value
// (constant, 0) or extend the end segment (linear, 1); the cycling forms
// are taken as constant.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <maya/MTime.h>

#include "internal/AnimCurves.h"

namespace mayahost {
namespace detail {

namespace {

constexpr int kTangentStep = 5;
constexpr int kTangentStepNext = 10;

struct Key {
  double input;
  double value;
  int outTangent;
};

AttrPtr num(const std::string& n, const std::string& s, double def, int type = MFnNumericData::kDouble) {
  return makeNumeric(n, s, type, def);
}

AttrPtr arrayOf(AttrPtr a) {
  a->array = true;
  return a;
}

AttrPtr infinity(const std::string& n, const std::string& s) {
  return makeEnum(n, s, {{"Constant", 0}, {"Linear", 1}, {"Cycle", 3}, {"Cycle with Offset", 4}, {"Oscillate", 5}});
}

// Whether the curve's input is a time (animCurveT*) rather than a value.
bool timeInput(const NodePtr& n) {
  return n->hasFn(MFn::kAnimCurveTimeToAngular) || n->hasFn(MFn::kAnimCurveTimeToDistance) ||
         n->hasFn(MFn::kAnimCurveTimeToTime) || n->hasFn(MFn::kAnimCurveTimeToUnitless);
}

double numberAt(Host& h, const NodePtr& n, const AttributeData* a, std::vector<int> indices) {
  PlugRef r;
  r.node = n;
  r.attr = a;
  r.indices = std::move(indices);
  return readDatum(h, r).num;
}

const AttributeData* attribute(const NodePtr& n, const char* name) {
  AttrPtr a = n->findAttribute(name);
  return a.get();
}

std::vector<Key> keysOf(Host& h, const NodePtr& n) {
  std::vector<Key> keys;
  const AttributeData* ktv = attribute(n, "keyTimeValue");
  const AttributeData* kot = attribute(n, "keyTanOutType");
  if (!ktv || ktv->children.size() < 2) return keys;
  PlugRef array;
  array.node = n;
  array.attr = ktv;
  array.indices = {-1};
  const double unit = MTime(1.0, MTime::uiUnit()).as(MTime::kFilm);
  for (int i : existingIndices(h, array)) {
    Key k;
    k.input = numberAt(h, n, ktv->children[0].get(), {i});
    k.value = numberAt(h, n, ktv->children[1].get(), {i});
    k.outTangent = kot ? static_cast<int>(numberAt(h, n, kot, {i})) : 0;
    if (timeInput(n)) k.input *= unit;  // key times in film frames, as the evaluation time
    keys.push_back(k);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.input < b.input; });
  return keys;
}

double lerp(const Key& a, const Key& b, double x) {
  const double span = b.input - a.input;
  return span == 0 ? b.value : a.value + (b.value - a.value) * (x - a.input) / span;
}

double evaluate(const std::vector<Key>& keys, double x, int pre, int post) {
  if (keys.empty()) return 0;
  if (keys.size() == 1) return keys[0].value;
  if (x < keys.front().input) return pre == 1 ? lerp(keys[0], keys[1], x) : keys.front().value;
  if (x >= keys.back().input) {
    const size_t n = keys.size();
    return post == 1 && x > keys.back().input ? lerp(keys[n - 2], keys[n - 1], x) : keys.back().value;
  }
  auto next = std::upper_bound(keys.begin(), keys.end(), x, [](double v, const Key& k) { return v < k.input; });
  const Key& b = *next;
  const Key& a = *(next - 1);
  if (a.outTangent == kTangentStep) return a.value;
  if (a.outTangent == kTangentStepNext) return x == a.input ? a.value : b.value;
  return lerp(a, b, x);
}

}  // namespace

void registerAnimCurveTypes(Host& h) {
  AttrPtr ktv = makeCompound("keyTimeValue", "ktv", {num("keyTime", "kt", 0), num("keyValue", "kv", 0)});
  ktv->array = true;
  AttrPtr out = num("output", "o", 0);
  out->writable = false;
  out->storable = false;
  TypePtr curve = defineType(h, "animCurve", MFn::kAnimCurve, "node",
                             {ktv, arrayOf(num("keyTanInType", "kit", 0, MFnNumericData::kShort)),
                              arrayOf(num("keyTanOutType", "kot", 0, MFnNumericData::kShort)),
                              num("tangentType", "tan", 18, MFnNumericData::kShort),
                              makeNumeric("weightedTangents", "wgt", MFnNumericData::kBoolean, 0),
                              infinity("preInfinity", "pre"), infinity("postInfinity", "pst"), num("input", "i", 0),
                              out});
  curve->abstractType = true;
  const AttributeData* output = out.get();
  for (const AttrPtr& a : curve->attrs)
    if (a.get() != output && a->name != "message") curve->affects.emplace(a.get(), output);
  const std::pair<const char*, MFn::Type> kinds[] = {
      {"animCurveTL", MFn::kAnimCurveTimeToDistance}, {"animCurveTA", MFn::kAnimCurveTimeToAngular},
      {"animCurveTT", MFn::kAnimCurveTimeToTime},     {"animCurveTU", MFn::kAnimCurveTimeToUnitless},
      {"animCurveUL", MFn::kAnimCurveUnitlessToDistance}, {"animCurveUA", MFn::kAnimCurveUnitlessToAngular},
      {"animCurveUT", MFn::kAnimCurveUnitlessToTime}, {"animCurveUU", MFn::kAnimCurveUnitlessToUnitless},
  };
  for (const auto& [name, kind] : kinds) defineType(h, name, kind, "animCurve", {});
}

bool isTimeDrivenCurve(const Host& h, const NodePtr& n) {
  if (!n || !n->hasFn(MFn::kAnimCurve) || !timeInput(n)) return false;
  const AttributeData* input = attribute(n, "input");
  if (!input) return true;
  PlugRef r;
  r.node = n;
  r.attr = input;
  return incoming(h, r) == nullptr;
}

bool animCurveCompute(Host& h, const PlugRef& p, Datum& out) {
  if (!p.node || !p.attr || p.attr->name != "output" || !p.node->hasFn(MFn::kAnimCurve)) return false;
  // A time curve reads the evaluation time unless its input is connected.
  double x = h.evaluationFrame();
  if (!isTimeDrivenCurve(h, p.node)) {
    const AttributeData* input = attribute(p.node, "input");
    x = input ? numberAt(h, p.node, input, {}) : 0;
    if (timeInput(p.node)) x *= MTime(1.0, MTime::uiUnit()).as(MTime::kFilm);
  }
  const AttributeData* pre = attribute(p.node, "preInfinity");
  const AttributeData* post = attribute(p.node, "postInfinity");
  out = Datum();
  out.num = evaluate(keysOf(h, p.node), x, pre ? static_cast<int>(numberAt(h, p.node, pre, {})) : 0,
                     post ? static_cast<int>(numberAt(h, p.node, post, {})) : 0);
  return true;
}

}  // namespace detail
}  // namespace mayahost
