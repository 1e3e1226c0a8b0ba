/*
 * Applies a flag set through a function set that must already be attached to an attribute, so
 * callers run these after a successful create; flags not named here keep what create gave them.
 */
#include "shell/AttributeFlags.h"

#include <maya/MFnAttribute.h>

#include "shell/MayaStatus.h"

namespace {
// Failures name the shared attribute header.
constexpr const char* kSource = "Galvor";
}

void makeInputAttribute(MFnAttribute& attribute) {
  MARLOX_CHECK_MSTATUS(attribute.setKeyable(true), kSource);
  MARLOX_CHECK_MSTATUS(attribute.setStorable(true), kSource);
  // Not readable means that it can't be the source of a connection, only the destination.
  MARLOX_CHECK_MSTATUS(attribute.setReadable(false), kSource);
  MARLOX_CHECK_MSTATUS(attribute.setWritable(true), kSource);
}

void makeNonConnectableInputAttribute(MFnAttribute& attribute) {
  MARLOX_CHECK_MSTATUS(attribute.setKeyable(false), kSource);
  MARLOX_CHECK_MSTATUS(attribute.setStorable(true), kSource);
  MARLOX_CHECK_MSTATUS(attribute.setReadable(false), kSource);
  MARLOX_CHECK_MSTATUS(attribute.setWritable(true), kSource);
  // Animation curves drive an attribute through a connection, so this goes together with not
  // keyable.
  MARLOX_CHECK_MSTATUS(attribute.setConnectable(false), kSource);
}

void makeOutputAttribute(MFnAttribute& attribute) {
  MARLOX_CHECK_MSTATUS(attribute.setKeyable(false), kSource);
  MARLOX_CHECK_MSTATUS(attribute.setStorable(false), kSource);
  MARLOX_CHECK_MSTATUS(attribute.setReadable(true), kSource);
  MARLOX_CHECK_MSTATUS(attribute.setWritable(false), kSource);
}
