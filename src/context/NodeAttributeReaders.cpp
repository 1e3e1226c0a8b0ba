/*
 * Reads single attributes of host nodes by name and finds the plug that feeds another plug. The
 * value readers share one lookup that turns any failure into a null plug, which they answer with
 * the caller's default. The source search asks the plug itself, then its children, and stops at
 * the first connection it meets.
 */
#include "context/NodeAttributeReaders.h"

#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlugArray.h>

namespace {

// The node's plug of that name; null when there is none.
MPlug plugOf(const MObject& node, const MString& attribute) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (!status) return MPlug();
  MPlug plug = fn.findPlug(attribute, true, &status);
  return status ? plug : MPlug();
}

// Whether the plug has a source; when it does, the source decides.
bool firstSource(const MPlug& plug, bool& decided, MPlug& source) {
  MPlugArray sources;
  if (!plug.connectedTo(sources, true, false) || sources.length() == 0) return false;
  // A connection from an animation curve still ends the search: with a curve on child 0 and a
  // texture on child 1 the result is false, and source is left as it was.
  decided = !sources[0].node().hasFn(MFn::kAnimCurve);
  if (decided) source = sources[0];
  return true;
}

}  // namespace

int getNodeInt(const MObject& node, const MString& attribute, int defaultValue) {
  MPlug plug = plugOf(node, attribute);
  return plug.isNull() ? defaultValue : plug.asInt();
}

MString getNodeString(const MObject& node, const MString& attribute, const MString& defaultValue) {
  MPlug plug = plugOf(node, attribute);
  return plug.isNull() ? defaultValue : plug.asString();
}

bool getNodeBool(const MObject& node, const MString& attribute, bool defaultValue) {
  MPlug plug = plugOf(node, attribute);
  return plug.isNull() ? defaultValue : plug.asBool();
}

bool findConnectedSourcePlug(const MPlug& plug, MPlug& source) {
  bool decided = false;
  if (firstSource(plug, decided, source)) return decided;
  const unsigned int children = plug.numChildren();
  for (unsigned int i = 0; i < children && i < 3; ++i)
    if (firstSource(plug.child(i), decided, source)) return decided;
  return false;
}
