/*
 * Reads a displacement node's settings for its callers. The map goes through the scope, which
 * translates whatever feeds it, while the numbers come straight from plugs looked up by name.
 */
#include "context/Displacement.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include "context/Scope.h"

namespace Galvor {

mxo::Shader Displacement::getShader(Scope&) { return mxo::Shader(); }

bool Displacement::getValues(Scope& scope, mxo::Value& mapValue, float& minHeight, float& maxHeight, int& subdivision,
                             float& creaseWeight, int& boundary) {
  MFnDependencyNode node(thisMObject());
  MStatus status;
  // While map is still a null object, status keeps its initial success and the scope is asked with
  // an empty plug. A failed lookup gives an empty value instead.
  const MPlug mapPlug = map.isNull() ? MPlug() : node.findPlug(map, true, &status);
  mapValue = status ? scope.getConnectedValue(mapPlug) : mxo::Value();
  // A false result does not end the call: the numeric settings below are read either way.
  const bool result = !mapValue.isConstant() && mapValue.getNode().isValid();

  // Each read only where the node has the attribute; its status is ignored.
  auto read = [&node](const char* name, auto& value) {
    MStatus found;
    const MPlug plug = node.findPlug(name, true, &found);
    if (found) plug.getValue(value);
  };
  read("minHeight", minHeight);
  read("maxHeight", maxHeight);
  read("creaseWeight", creaseWeight);
  read("subdivision", subdivision);

  MStatus found;
  const MPlug boundaryPlug = node.findPlug("boundary", true, &found);
  int field = 0;
  // A failed read leaves the caller's boundary untouched.
  if (found && boundaryPlug.getValue(field)) boundary = field != 0 ? 2 : 1;
  return result;
}

}  // namespace Galvor
