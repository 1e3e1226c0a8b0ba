#pragma once
// The translated object of a host surface: a polygon mesh, a NURBS surface
// or a subdivision surface. It holds one renderer shape per shading group,
// with that group's surface and volume shaders and its shading engine.
// Geometry is extracted again only when the node itself changed (or always,
// for a shape with several shading groups); shaders, displacement,
// transform, motion, visibility, shadow casting and portal membership are
// applied again at every refresh.
//
// A group with a volume shader gets a transparent surface when it has no
// surface shader of its own (or the same shader for both); an emissive
// surface makes the mesh a light source. Transforms reach the renderer in
// its units (0.01 of the host's); with motion blur the linear and angular
// velocities come from the instance's world matrix one frame on, the turn
// taken the shorter way round.

#include <cstdint>
#include <vector>

#include <maya/MDagPath.h>
#include <maya/MObject.h>

#include "context/MarloxObject.h"
#include "wrapper/Shader.h"
#include "wrapper/Shape.h"

// One shading group of a translated mesh.
struct MeshElement {
  mxo::Shape shape;
  mxo::Shader shader;
  mxo::Shader volumeShader;
  MObject shadingEngine;
};

class MarloxMesh : public MarloxNode {
 public:
  MarloxMesh(MarloxContext* context, const MDagPath& path);
  ~MarloxMesh() override;

  // Destroys every element and removes the callbacks.
  void clear() override;
  void refresh() override;
  // The DAG callbacks, then a shader-dirty callback on each element's
  // shading engine, surface shader and displacement shader.
  void registerCallbacks() override;
  // The node changed: the geometry is extracted again at the refresh.
  void onNodeDirty() override;
  // The node hash and each element's shading engine.
  std::uint64_t stateHash() const override;
  void detachFromScene() override;
  void attachToScene() override;
  bool isLightSource() const override { return lightSource; }
  // A moved mesh keeps its geometry.
  void onWorldMatrixChanged() override;
  void onShaderDirty(const MObject& node);

  // The refresh body.
  void rebuildShapes();
  // Sets or removes the shape's displacement: the shading engine's own
  // displacement node, else the one its surface material supplies.
  void applyDisplacement(const MObject& shadingEngine, const mxo::Shape& shape);
  // Transform, linear motion and angular motion on every shape.
  void applyTransformAndMotion();
  // Queues the current environment light or sky when this mesh moved under
  // or out from under its transform.
  void updatePortalMembership();
  // Scene membership by the path's visibility, then primary visibility and
  // shadow casting from the node's render statistics.
  void applyVisibility(const MDagPath& path);
  void setPrimaryVisibility(bool visible);
  void setCastsShadows(bool castsShadows);

  // The material swatches' unit sphere as the one element.
  void buildSwatchSphere();

  const std::vector<MeshElement>& getElements() const { return elements; }
  std::vector<MeshElement>& getElements() { return elements; }
  bool isMeshDirty() const { return meshDirty; }

  static void shaderDirtyCallback(MObject& node, void* clientData);

 private:
  std::vector<MeshElement> elements;
  bool lightSource = false;
  bool meshDirty = false;
};
