/*
 * Looks up a plug by attribute name and reads it, falling back to the caller's default. The scalar
 * getters share read, whose type follows from the default they pass, and getColor goes through the
 * child plugs itself.
 */
#include "shell/DependencyNode.h"

#include <maya/MPlug.h>
#include <maya/MStatus.h>

DependencyNode::DependencyNode(const MObject& node) : node_(node) {}

DependencyNode::~DependencyNode() = default;

// Defined in this file only, so the getters below are the types it can be used with from outside.
template <typename T>
T DependencyNode::read(const MString& name, T defaultValue) const {
  MStatus status;
  MPlug plug = node_.findPlug(name, true, &status);
  if (!status || plug.isNull()) return defaultValue;
  T value = defaultValue;
  // Returns defaultValue and not value, which a failed read might have changed.
  if (!plug.getValue(value)) return defaultValue;
  return value;
}

bool DependencyNode::getBool(const MString& name, bool defaultValue) const { return read(name, defaultValue); }
short DependencyNode::getShort(const MString& name, short defaultValue) const { return read(name, defaultValue); }
int DependencyNode::getInt(const MString& name, int defaultValue) const { return read(name, defaultValue); }
float DependencyNode::getFloat(const MString& name, float defaultValue) const { return read(name, defaultValue); }
double DependencyNode::getDouble(const MString& name, double defaultValue) const {
  return read(name, defaultValue);
}

MColor DependencyNode::getColor(const MString& name, const MColor& defaultValue) const {
  MStatus status;
  MPlug plug = node_.findPlug(name, true, &status);
  if (!status || plug.isNull()) return defaultValue;
  MColor color = defaultValue;
  float* channels[3] = {&color.r, &color.g, &color.b};
  const unsigned int children = plug.numChildren();
  // Each channel falls back alone: with a default of (0.5, 0.5, 0.5), children 1 and 0 and an
  // unreadable green give (1, 0.5, 0).
  for (unsigned int i = 0; i < 3 && i < children; ++i) {
    MStatus childStatus;
    MPlug child = plug.child(i, &childStatus);
    if (!childStatus) continue;
    float value = child.asFloat(&childStatus);
    if (childStatus) *channels[i] = value;
  }
  return color;
}
