/*
 * Sorts scene nodes into translated kinds by running an ordered table of predicates and taking the
 * first match. The predicates overlap, so the order of the rows is part of the result. An ambient
 * light that counts as a light, for one, passes the second, third and fourth rows.
 */
#include "context/DagNodeKinds.h"

#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MTypeId.h>

#include "context/VRayLights.h"
#include "lights/MarloxEnvironmentLight.h"
#include "lights/MarloxIBL.h"
#include "lights/MarloxIESLightLocator.h"
#include "lights/MarloxSkyLocator.h"
#include "shell/MayaUtils.h"

namespace {

// An object the function set cannot attach to gives false, not an error.
bool hasTypeId(const MObject& node, unsigned int id) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  return status && fn.typeId().id() == id;
}

bool isAmbientLight(const MObject& node) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  return status && fn.typeName() == "ambientLight";
}

bool isAnyLight(const MObject& node) {
  return hasTypeId(node, MarloxIESLightLocator::kTypeIdValue) || isLight(node) ||
         Galvor::VRay::isVRayLightShape(node);
}

bool matchesGeometry(const MObject& node) { return isGeometry(node); }

bool matchesAmbientAmongLights(const MObject& node) { return isAnyLight(node) && isAmbientLight(node); }

// The ambient test here serves an "ambientLight" that isAnyLight turns down; the others were
// already taken by the second row.
bool matchesEnvironment(const MObject& node) {
  return hasTypeId(node, MarloxIBL::kTypeIdValue) || hasTypeId(node, MarloxEnvironmentLight::kTypeIdValue) ||
         isAmbientLight(node) || Galvor::VRay::isVRayDomeLight(node);
}

bool matchesSky(const MObject& node) {
  return hasTypeId(node, MarloxSkyLocator::kTypeIdValue) || Galvor::VRay::isVRaySun(node);
}

// The ambient row must stay ahead of the general light row. Otherwise an ambient light would
// become a Light, and translateLight returns false for that type.
const DagNodeKindRow kRows[] = {
    {"mesh, NURBS surface or subdivision surface", &matchesGeometry, DagObjectKind::Mesh},
    {"ambient light", &matchesAmbientAmongLights, DagObjectKind::EnvLight},
    {"IES locator, host light or V-Ray light shape", &isAnyLight, DagObjectKind::Light},
    {"IBL or environment-light locator, ambient light or V-Ray dome light", &matchesEnvironment,
     DagObjectKind::EnvLight},
    {"sky locator or V-Ray sun", &matchesSky, DagObjectKind::Sky},
};

}  // namespace

// The count may be null. The rows are static, so the pointer stays valid and the caller must not
// free it.
const DagNodeKindRow* dagNodeKindRows(std::size_t* count) {
  if (count) *count = sizeof kRows / sizeof kRows[0];
  return kRows;
}

DagObjectKind classifyDagNode(const MObject& node) {
  // Nodes outside the DAG, such as shaders, leave here before any predicate runs.
  if (!node.hasFn(MFn::kDagNode)) return DagObjectKind::None;
  for (const DagNodeKindRow& row : kRows)
    if (row.matches(node)) return row.kind;
  return DagObjectKind::None;
}
