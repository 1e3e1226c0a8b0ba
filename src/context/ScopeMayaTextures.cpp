// The host's utility and texture nodes as material values. Thirteen types
// are rebuilt from renderer value nodes and value arithmetic (which folds
// constants); the plug-in's value nodes translate themselves; every other
// node is rendered by the host into a small image texture. Within one
// translation each node is translated once (by its output group for
// plusMinusAverage), and a connection back into a node being translated is
// cut.
#include "context/Scope.h"

#include <algorithm>
#include <cmath>

#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <TolvanePelorin/qel.h>

#include "context/ScopeTranslation.h"
#include "context/ShadingNode.h"
#include "shell/MayaUtils.h"

namespace Galvor {

namespace {

// The host's type ids of the nodes rebuilt here.
constexpr unsigned int kAddDoubleLinearId = 0x4441444C;   // DADL
constexpr unsigned int kMultDoubleLinearId = 0x444D444C;  // DMDL
constexpr unsigned int kBlendColorsId = 0x52424C32;       // RBL2
constexpr unsigned int kBump2dId = 0x5242554D;            // RBUM
constexpr unsigned int kContrastId = 0x52434F4E;          // RCON
constexpr unsigned int kMultiplyDivideId = 0x524D4449;    // RMDI
constexpr unsigned int kPlace2dTextureId = 0x52504C32;    // RPL2
constexpr unsigned int kPlusMinusAverageId = 0x52504D41;  // RPMA
constexpr unsigned int kCheckerId = 0x52544348;           // RTCH
constexpr unsigned int kFileId = 0x52544654;              // RTFT
constexpr unsigned int kNoiseId = 0x52544E33;             // RTN3
constexpr unsigned int kRampId = 0x52545241;              // RTRA
constexpr unsigned int kVectorProductId = 0x52564543;     // RVEC

// The bake sizes: ramps, and every node without a translation of its own.
constexpr int kRampBakeSize = 128;
constexpr int kBakeSize = 256;

MPlug plugOf(const MFnDependencyNode& node, const char* name) {
  MStatus status;
  MPlug plug = node.findPlug(name, true, &status);
  return status ? plug : MPlug();
}

// The input array plusMinusAverage is read through for an output.
const char* plusMinusAverageInput(const MString& outputPlug) {
  // getConnectedValue passes the short plug name, so testing its start covers a compound output
  // and its children alike: "o3" and "o3x" both lead to input3D.
  const std::string name = outputPlug.asChar();
  if (name.rfind("o3", 0) == 0) return "input3D";
  if (name.rfind("o2", 0) == 0) return "input2D";
  return "input1D";
}

// Two values are equal when they are of one kind and, for constants, equal
// in all four components, for node values the same node.
bool sameValue(const mxo::Value& a, const mxo::Value& b) {
  if (a.kind != b.kind) return false;
  if (a.isConstant()) return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  return a.node.getHandle() == b.node.getHandle();
}

// A component of a constant; 0 for a node value.
float component(const mxo::Value& v, int i) {
  if (!v.isConstant()) return 0.0f;
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

}  // namespace

// Looks for a finished result, then for a cycle, and only then translates. The parsers come back
// here through the connections they read, so calling translateValue directly would bypass both the
// cache and the cycle test.
mxo::Value Scope::parseValue(const MObject& node, const MString& outputPlug) {
  if (!d_ || node.isNull()) return mxo::Value();
  TranslationScope translation(*d_);
  MFnDependencyNode fn(node);
  std::string key = "value:" + getNodeUUID(node);
  // The 1D, 2D and 3D outputs have different values and need separate entries. The x and y outputs
  // of a 3D sum share the entry ending in "|input3D"; getConnectedValue picks the component
  // afterwards.
  if (fn.typeId().id() == kPlusMinusAverageId) key += std::string("|") + plusMinusAverageInput(outputPlug);
  const auto done = d_->translation.values.find(key);
  if (done != d_->translation.values.end()) return done->second;
  // The null value of a cut is not stored: the translation of this key that is still under way
  // stores its own result when it ends.
  if (isCycle(key, node)) return mxo::Value();
  mxo::Value value;
  {
    ActiveNode active(*d_, key, node);
    value = translateValue(node, outputPlug);
  }
  // A null result is stored as well, so a node that gives no value is not translated again.
  d_->translation.values[key] = value;
  return value;
}

mxo::Value Scope::translateValue(const MObject& node, const MString& outputPlug) {
  MFnDependencyNode fn(node);
  if (auto* valueNode = dynamic_cast<ValueNode*>(fn.userNode())) return valueNode->getValue(*this);
  switch (fn.typeId().id()) {
    case kAddDoubleLinearId: return parseAddDoubleLinear(fn);
    case kMultDoubleLinearId: return parseMultDoubleLinear(fn);
    case kBlendColorsId: return parseBlendColors(fn);
    case kBump2dId: return parseBump2d(fn);
    case kContrastId: return parseContrast(fn);
    case kMultiplyDivideId: return parseMultiplyDivide(fn);
    case kPlace2dTextureId: return parsePlace2dTexture(fn);
    case kPlusMinusAverageId: return parsePlusMinusAverage(fn, outputPlug);
    case kCheckerId: return parseChecker(fn);
    case kFileId: return parseFile(fn);
    case kNoiseId: return parseNoise(fn);
    case kRampId: return bakeTexture(node, kRampBakeSize, kRampBakeSize);
    case kVectorProductId: return parseVectorProduct(fn);
    default: return bakeTexture(node, kBakeSize, kBakeSize);
  }
}

namespace {

// An "operation" attribute: its constant's x truncated, 0 when connected.
int operationOf(Scope& scope, const MFnDependencyNode& node) {
  const mxo::Value op = scope.getValue(node, "operation");
  return op.isConstant() ? static_cast<int>(op.x) : 0;
}

}  // namespace

mxo::Value Scope::parseAddDoubleLinear(const MFnDependencyNode& node) {
  return d_->materialSystem.valueAdd(getValue(node, "input1"), getValue(node, "input2"));
}

mxo::Value Scope::parseMultDoubleLinear(const MFnDependencyNode& node) {
  return d_->materialSystem.valueMul(getValue(node, "input1"), getValue(node, "input2"));
}

mxo::Value Scope::parseBlendColors(const MFnDependencyNode& node) {
  return d_->materialSystem.valueBlend(getValue(node, "color1"), getValue(node, "color2"), getValue(node, "blender"));
}

// The null value makes parseShader leave its "normal" input alone. Without a case of its own the
// node would be baked, and the image would be taken for a normal.
mxo::Value Scope::parseBump2d(const MFnDependencyNode&) { return mxo::Value(); }

mxo::Value Scope::parseContrast(const MFnDependencyNode& node) {
  // Only constants are curved; a connected input counts as 0.
  const mxo::Value value = getValue(node, "value");
  const mxo::Value bias = getValue(node, "bias");
  const mxo::Value contrast = getValue(node, "contrast");
  float r[3];
  for (int i = 0; i < 3; ++i)
    r[i] = static_cast<float>(contrastCurve(component(value, i), component(bias, i), component(contrast, i)));
  return mxo::Value(r[0], r[1], r[2], 0.0f);
}

double Scope::contrastCurve(double value, double bias, double contrast) {
  // The curve is defined for values and biases inside [0, 1]: values are
  // clamped into it, biases kept a hair inside it (at 0 or 1 one of its
  // halves would divide by zero), and a result that still is not finite
  // (a negative contrast at the ends) gives the value itself.
  constexpr double kEdge = 1e-6;
  // The finiteness tests come first because std::clamp lets NaN through. An infinite value becomes
  // 0, not 1.
  const double v = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
  const double b = std::isfinite(bias) ? std::clamp(bias, kEdge, 1.0 - kEdge) : 0.5;
  const double k = std::isfinite(contrast) ? contrast : 1.0;
  // The bias splits the range into two parts that meet at 0.5. The upper part is computed
  // mirrored, from 1 - v and 1 - b, and turned back at the end; at v = b both give the same
  // result.
  const bool low = v <= b;
  const double d = low ? b : 1.0 - b;
  const double t = low ? v : 1.0 - v;
  const double exponent = low ? k : b * 4.0 * 0.5 * k;
  // With bias 0.5 and contrast 2, a value of 0.25 gives 0.5^2 * 0.5 = 0.125, and 0.75 gives 1 -
  // 0.125 = 0.875. Contrast 0 makes e equal to d, so every value ends at 0.5.
  const double e = std::pow(t / d, exponent) * d;
  // This exponent is the power that takes d to 0.5, which puts the bias itself at 0.5; for d =
  // 0.25 it is a square root. As d lies strictly between 0 and 1, its logarithm is not 0.
  const double h = std::pow(e, std::log(0.5) / std::log(d));
  const double result = low ? h : 1.0 - h;
  return std::isfinite(result) ? result : v;
}

mxo::Value Scope::parseMultiplyDivide(const MFnDependencyNode& node) {
  const mxo::MaterialSystem& ms = d_->materialSystem;
  const int op = operationOf(*this, node);
  const mxo::Value in1 = getValue(node, "input1");
  const mxo::Value in2 = getValue(node, "input2");
  switch (op) {
    case 1: return ms.valueMul(in1, in2);
    case 2: return ms.valueDiv(in1, in2);
    case 3: return ms.valuePow(in1, in2);
    default: return in1;
  }
}

mxo::Value Scope::parsePlace2dTexture(const MFnDependencyNode& node) {
  const mxo::MaterialSystem& ms = d_->materialSystem;
  const mxo::Value zero(0.0f), one(1.0f), half(0.5f);
  // Moves the centre of the unit square to the origin for the rotation and back again: half a turn
  // takes (1, 0.5) to (0, 0.5).
  auto rotated = [&](const mxo::Value& uv, const mxo::Value& angle) {
    return ms.valueAdd(ms.valueRotateXY(ms.valueSub(uv, half), angle), half);
  };
  mxo::Value uv = ms.valueLookupUV(0);
  const mxo::Value rotateFrame = getValue(node, "rotateFrame");
  if (!sameValue(rotateFrame, zero)) uv = rotated(uv, rotateFrame);
  // Negated below because shifting the frame by 0.25 makes a point read the texture 0.25 further
  // back.
  const mxo::Value tu = getValue(node, "translateFrameU"), tv = getValue(node, "translateFrameV");
  if (!(sameValue(tu, zero) && sameValue(tv, zero)))
    uv = ms.valueAdd(uv, ms.valueCombine(ms.valueNegate(tu), ms.valueNegate(tv)));
  const mxo::Value ru = getValue(node, "repeatU"), rv = getValue(node, "repeatV");
  // The order matters: the repeat scales the translation but not the offset. With translation
  // 0.25, repeat 2 and offset 0.1, u = 0.5 becomes (0.5 - 0.25) * 2 + 0.1 = 0.6.
  if (!(sameValue(ru, one) && sameValue(rv, one))) uv = ms.valueMul(uv, ms.valueCombine(ru, rv));
  const mxo::Value ou = getValue(node, "offsetU"), ov = getValue(node, "offsetV");
  if (!(sameValue(ou, zero) && sameValue(ov, zero))) uv = ms.valueAdd(uv, ms.valueCombine(ou, ov));
  const mxo::Value rotateUV = getValue(node, "rotateUV");
  if (!sameValue(rotateUV, zero)) uv = rotated(uv, rotateUV);
  return uv;
}

mxo::Value Scope::parsePlusMinusAverage(const MFnDependencyNode& node, const MString& outputPlug) {
  std::vector<mxo::Value> inputs;
  getArrayValues(node, plusMinusAverageInput(outputPlug), inputs);
  // Protects front() and the division by the count below, neither of which can take an empty list.
  if (inputs.empty()) return mxo::Value(0.0f);
  switch (operationOf(*this, node)) {
    case 0: return inputs.front();
    case 1: return foldValues(inputs, false);
    case 2: return foldValues(inputs, true);
    case 3:
      return d_->materialSystem.valueDiv(foldValues(inputs, false), mxo::Value(static_cast<float>(inputs.size())));
    default: return mxo::Value();
  }
}

// Starts from the first value, not from 0, which would negate it when subtracting: 10, 3 and 2
// give 5. The average divides the plain sum, so 1, 2 and 6 give 9 / 3 = 3.
mxo::Value Scope::foldValues(const std::vector<mxo::Value>& values, bool subtract) {
  if (values.empty()) return mxo::Value(0.0f);
  const mxo::MaterialSystem& ms = d_->materialSystem;
  mxo::Value result = values.front();
  for (size_t i = 1; i < values.size(); ++i)
    result = subtract ? ms.valueSub(result, values[i]) : ms.valueAdd(result, values[i]);
  return result;
}

mxo::Value Scope::parseChecker(const MFnDependencyNode& node) {
  const mxo::MaterialSystem& ms = d_->materialSystem;
  mxo::ValueNode checker(ms, QEL_MATERIAL_NODE_CHECKER_TEXTURE);
  mxo::Value uv = getConnectedValue(plugOf(node, "uvCoord"));
  if (uv.isNull()) uv = ms.valueLookupUV(0);
  // A uv of 1 is looked up at 128.25. The shift keeps the coordinates from going negative for any
  // uv down to -512.
  checker.setValue("uv", ms.valueAdd(ms.valueMul(uv, mxo::Value(0.25f)), mxo::Value(128.0f)));
  return ms.valueBlend(getValue(node, "color2"), getValue(node, "color1"), mxo::Value(checker));
}

mxo::Value Scope::parseFile(const MFnDependencyNode& node) {
  const MPlug pattern = plugOf(node, "computedFileTextureNamePattern");
  const MString path = pattern.isNull() ? MString() : pattern.asString();
  const MPlug space = plugOf(node, "colorSpace");
  const MString colorSpace = space.isNull() ? MString() : space.asString();
  const mxo::Image image = getImage(path, colorSpace);
  if (!image.isValid()) return mxo::Value();
  mxo::ValueNode texture(d_->materialSystem, QEL_MATERIAL_NODE_IMAGE_TEXTURE);
  texture.setImageData(image);
  // Without a connection the null value is handed on as it is, while parseChecker puts UV set 0 in
  // its place.
  texture.setValue("uv", getConnectedValue(plugOf(node, "uvCoord")));
  return mxo::Value(texture);
}

mxo::Value Scope::parseNoise(const MFnDependencyNode& node) {
  const mxo::MaterialSystem& ms = d_->materialSystem;
  const mxo::Value uv = getValue(node, "uvCoord");
  const mxo::Value threshold = getValue(node, "threshold");
  const mxo::Value amplitude = getValue(node, "amplitude");
  const mxo::Value ratio = getValue(node, "ratio");
  const mxo::Value frequencyRatio = getValue(node, "frequencyRatio");
  const mxo::Value depthMax = getValue(node, "depthMax");
  const mxo::Value time = getValue(node, "time");
  const mxo::Value frequency = getValue(node, "frequency");
  const mxo::Value scale(0.225f), half(0.5f), one(1.0f);

  const mxo::Value f1 = ms.valueMul(frequency, scale);
  const mxo::Value octaves = ms.valueDiv(ms.valueSub(depthMax, one), mxo::Value(2.0f));
  // The second layer's frequency grows with the depth: frequency 8, ratio 2 and depthMax 3 give 8
  // * 2.639 * 0.225 * 1, about 4.75, against 1.8 for the first layer. At depthMax 1 it is 0, so
  // that layer is sampled at a single point.
  const mxo::Value f2 =
      ms.valueMul(ms.valueMul(ms.valueMul(frequency, ms.valuePow(frequencyRatio, mxo::Value(1.4f))), scale), octaves);
  const mxo::Value halfTime = ms.valueMul(time, half);
  mxo::ValueNode noiseA(ms, QEL_MATERIAL_NODE_NOISE2D_TEXTURE);
  // Equals f1 * (uv + time / 2), while the second layer uses f2 * (uv - time / 2). Time thus
  // slides the layers in opposite directions by the same distance in uv, whatever their
  // frequencies.
  noiseA.setValue("uv", ms.valueAdd(ms.valueMul(uv, f1), ms.valueMul(f1, halfTime)));
  mxo::ValueNode noiseB(ms, QEL_MATERIAL_NODE_NOISE2D_TEXTURE);
  noiseB.setValue("uv", ms.valueSub(ms.valueMul(uv, f2), ms.valueMul(f2, halfTime)));
  const mxo::Value a(noiseA), b(noiseB);
  const mxo::Value mixed = ms.valueBlend(a, ms.valueMul(a, b), ratio);
  const mxo::Value centre = ms.valueAdd(threshold, half);
  const mxo::Value spread = ms.valueMul(amplitude, half);
  const mxo::Value low = ms.valueSub(centre, spread);
  const mxo::Value high = ms.valueAdd(centre, spread);
  // The cap on the weight lowers the top of the range as the threshold lifts it. With threshold
  // 0.1 and amplitude 1 the ends are 0.1 and 1.1, and a weight of at most 0.9 stops the result at
  // 1.
  return ms.valueBlend(low, high, ms.valueMin(mixed, ms.valueSub(one, threshold)));
}

mxo::Value Scope::parseVectorProduct(const MFnDependencyNode& node) {
  const mxo::MaterialSystem& ms = d_->materialSystem;
  const mxo::Value in1 = getValue(node, "input1");
  const mxo::Value in2 = getValue(node, "input2");
  mxo::Value result = in1;
  const int op = operationOf(*this, node);
  if (op == 1) result = ms.valueDot(in1, in2);
  if (op == 2) result = ms.valueCross(in1, in2);
  const mxo::Value normalize = getValue(node, "normalizeOutput");
  // A connected flag counts as off. The step comes after the operation, so it also applies to an
  // input passed through unchanged.
  if (normalize.isConstant() && static_cast<int>(normalize.x) != 0) result = ms.valueNormalize(result);
  return result;
}

}  // namespace Galvor
