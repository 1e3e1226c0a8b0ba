/*
 * Walks the hierarchy below a light and makes portals of the translated meshes it finds. For each
 * mesh the order is fixed: mark it, suppress its shadows through the light, refresh it, then
 * attach its shapes.
 */
#include "context/LightPortals.h"

#include <maya/MFn.h>
#include <maya/MFnDagNode.h>

#include "context/MarloxContext.h"
#include "context/MarloxEnvLight.h"
#include "context/MarloxMesh.h"
#include "context/MarloxSky.h"

void collectPortals(const MObject& transform, MarloxNode* light, bool forEnvironment) {
  if (!light || !light->context() || transform.isNull()) return;
  MStatus status;
  MFnDagNode fn(transform, &status);
  if (!status) return;
  mxo::EnvironmentLight portalLight;
  // A light of neither class leaves portalLight empty; meshes are then still marked and refreshed,
  // but nothing is attached.
  if (auto* environment = dynamic_cast<MarloxEnvLight*>(light)) portalLight = environment->getEnvironmentLight();
  if (auto* sky = dynamic_cast<MarloxSky*>(light)) portalLight = sky->getSkyLight();
  for (unsigned int i = 0; i < fn.childCount(); ++i) {
    const MObject child = fn.child(i);
    MFnDagNode childFn(child, &status);
    if (!status) continue;
    for (unsigned int j = 0; j < childFn.childCount(); ++j) {
      const MObject grandChild = childFn.child(j);
      auto* mesh = dynamic_cast<MarloxMesh*>(light->context()->findObjectByNode(grandChild));
      // A node with no translated object, or one that is not a mesh, ends here.
      if (!mesh) continue;
      if (forEnvironment) mesh->setPortalOfEnvironment(true);
      else mesh->setPortalOfSky(true);
      light->suppressCastsShadows(mesh->node(), forEnvironment);
      mesh->refresh();  // its shapes cast no shadows now
      if (!mesh->isAttached() || !portalLight.isValid()) continue;
      // The elements are read after refresh(), so the shapes attached are those the mesh holds
      // from then on.
      for (const MeshElement& element : mesh->getElements())
        if (element.shape.isValid()) portalLight.attachPortal(element.shape);
    }
    // For light transform > A > B > mesh, the first pass sees only B below A; the call for A then
    // finds the mesh below B.
    if (child.hasFn(MFn::kTransform)) collectPortals(child, light, forEnvironment);
  }
}
