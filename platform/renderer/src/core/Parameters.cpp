/*
 * Three lookups turn a parameter name into the type its value must have. They share no state and
 * touch no registry object, so they can be called without the registry's lock. Matching is exact
 * and case sensitive: "maxRecursion" is found, "maxrecursion" is not. A name without a match gives
 * ParamType::None rather than an error, so it is the caller that turns None into a refusal.
 */
#include "core/Parameters.h"

#include <map>

namespace qelsdk {

ParamType contextParameterType(const std::string& name) {
  // Built once, on the first call, and only read afterwards; C++ guarantees that threads racing
  // for that first call wait for the finished table.
  static const std::map<std::string, ParamType> table = {
      {"texturecompression", ParamType::Uint},
      {"rendermode", ParamType::Uint},
      {"radianceclamp", ParamType::Float},
      {"maxRecursion", ParamType::Uint},
      {"imagefilter.type", ParamType::Uint},
      {"imagefilter.box.radius", ParamType::Float},
      {"imagefilter.triangle.radius", ParamType::Float},
      {"imagefilter.gaussian.radius", ParamType::Float},
      {"imagefilter.mitchell.radius", ParamType::Float},
      {"imagefilter.lanczos.radius", ParamType::Float},
      {"imagefilter.blackmanharris.radius", ParamType::Float},
      {"aacellsize", ParamType::Uint},
      {"aasamples", ParamType::Uint},
      {"pdfthreshold", ParamType::Float},
      {"texturegamma", ParamType::Float},
      {"displaygamma", ParamType::Float},
      {"tonemapping.type", ParamType::Uint},
      {"tonemapping.linear.scale", ParamType::Float},
      {"tonemapping.photolinear.sensitivity", ParamType::Float},
      {"tonemapping.photolinear.fstop", ParamType::Float},
      {"tonemapping.photolinear.exposure", ParamType::Float},
      {"tonemapping.reinhard02.prescale", ParamType::Float},
      {"tonemapping.reinhard02.postscale", ParamType::Float},
      {"tonemapping.reinhard02.burn", ParamType::Float},
      {"preview", ParamType::Uint},
      {"iterations", ParamType::Uint},
      {"xflip", ParamType::Uint},
      {"randseed", ParamType::Uint},
      {"threadlimit", ParamType::Uint},
      {"yflip", ParamType::Uint},
  };
  auto it = table.find(name);
  return it == table.end() ? ParamType::None : it->second;
}

ParamType globalParameterType(const std::string& name) {
  if (name == "tracing") return ParamType::Uint;
  if (name == "tracingfolder") return ParamType::String;
  return ParamType::None;
}

// The answer depends on both arguments: "exposure" is Float for effect type 2 but None for type 1.
// An effect type other than 1 or 2 gives None whatever the name.
ParamType postEffectParameterType(unsigned effectType, const std::string& name) {
  if (effectType == 1) {  // white balance
    if (name == "colorspace") return ParamType::Uint;
    if (name == "colortemp") return ParamType::Float;
  }
  if (effectType == 2) {  // simple tone map
    if (name == "tonemap") return ParamType::Uint;
    if (name == "exposure" || name == "contrast") return ParamType::Float;
  }
  return ParamType::None;
}

}  // namespace qelsdk
