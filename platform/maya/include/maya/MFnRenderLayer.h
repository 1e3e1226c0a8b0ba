#pragma once
// Render layers: the current one, and all of them.

#include <maya/MFnDependencyNode.h>
#include <maya/MObject.h>
#include <maya/MObjectArray.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MFnRenderLayer : public MFnDependencyNode {
 public:
  MFnRenderLayer() = default;
  MFnRenderLayer(const MObject& layer, MStatus* status = nullptr) : MFnDependencyNode(layer, status) {}

  // The render layer that is current ("defaultRenderLayer" until
  // editRenderLayerGlobals -currentRenderLayer names another).
  static MObject currentLayer(MStatus* status = nullptr);
  static MObject defaultRenderLayer(MStatus* status = nullptr);
  static MStatus listAllRenderLayers(MObjectArray& layers);
};
