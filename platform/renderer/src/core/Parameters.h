#pragma once
// The named parameters of contexts, of the global settings and of post
// effects, with the type each takes. A name not listed, or set with another
// type, is refused with QEL_ERROR_INVALID_PARAMETER.

#include <string>

namespace qelsdk {

enum class ParamType { None, Uint, Float, String };

ParamType contextParameterType(const std::string& name);
ParamType globalParameterType(const std::string& name);
ParamType postEffectParameterType(unsigned effectType, const std::string& name);

}  // namespace qelsdk
