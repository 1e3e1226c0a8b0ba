#pragma once
// Viewport 2.0's drawing of a shading node through one of the host's shade
// fragments, made by the creator registered for the node type's draw
// classification. When the host first draws the node it asks for the
// fragment and the custom mappings (the fragment's other parameters follow
// the node attribute of the same name, when the node has one) and builds
// the shader; when an attribute changes it asks whether the change needs a
// new fragment and rebuilds it if so; on every draw it runs updateDG, feeds
// the mapped attributes' values and then calls updateShader.

#include <maya/MAttributeParameterMapping.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MString.h>
#include <maya/MTypes.h>
#include <maya/MViewport2Renderer.h>

namespace MHWRender {

class MShaderInstance;

class OPENMAYA_EXPORT MPxShadingNodeOverride {
 public:
  explicit MPxShadingNodeOverride(const MObject& obj);
  virtual ~MPxShadingNodeOverride();

  // OpenGL only by default.
  virtual DrawAPI supportedDrawAPIs() const;
  // Whether connections into the node's mapped attributes drive the
  // fragment's parameters; true by default.
  virtual bool allowConnections() const;
  virtual MString fragmentName() const = 0;
  // Nothing by default.
  virtual void getCustomMappings(MAttributeParameterMappingList& mappings);
  // The fragment output a connection leaves from; empty (the fragment's
  // first output) by default.
  virtual MString outputForConnection(const MPlug& sourcePlug, const MPlug& destinationPlug);
  // False by default: value changes only update parameters.
  virtual bool valueChangeRequiresFragmentRebuild(const MPlug* plug) const;
  // Nothing by default.
  virtual void updateDG();
  virtual void updateShader(MShaderInstance& shader, const MAttributeParameterMappingList& mappings);

  MPxShadingNodeOverride(const MPxShadingNodeOverride&) = delete;
  MPxShadingNodeOverride& operator=(const MPxShadingNodeOverride&) = delete;
};

}  // namespace MHWRender
