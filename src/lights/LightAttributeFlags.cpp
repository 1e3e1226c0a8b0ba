/*
 * Sets four flags on an attribute, each through its own checked call, and passes the same source
 * name with every check.
 */
#include "lights/LightAttributeFlags.h"

#include <maya/MFnAttribute.h>

#include "shell/MayaStatus.h"

namespace {
constexpr const char* kSource = "MarloxEnvironmentLight";
}

void setLightAttributeFlags(MFnAttribute& attribute) {
  MARLOX_CHECK_MSTATUS(attribute.setKeyable(true), kSource);
  MARLOX_CHECK_MSTATUS(attribute.setStorable(true), kSource);
  MARLOX_CHECK_MSTATUS(attribute.setReadable(true), kSource);
  MARLOX_CHECK_MSTATUS(attribute.setWritable(true), kSource);
}
