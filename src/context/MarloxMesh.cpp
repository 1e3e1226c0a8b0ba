/*
 * Mirrors one instance of a host surface into renderer shapes and keeps their look, placement and
 * scene membership current. The dirty callbacks do no translation; they queue the object, and the
 * work happens in refresh, where rebuildShapes extracts geometry if needed and then pushes
 * shaders, displacement, motion and visibility onto the elements. The element list, the attached
 * flag and meshDirty are the state the methods share. rebuildShapes detaches before it replaces
 * the list, because detaching walks that same list.
 */
#include "context/MarloxMesh.h"

#include <cmath>
#include <vector>

#include <maya/MAnimControl.h>
#include <maya/MDGContext.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MMatrix.h>
#include <maya/MNodeMessage.h>
#include <maya/MObjectArray.h>
#include <maya/MPlug.h>
#include <maya/MQuaternion.h>
#include <maya/MTime.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVector.h>

#include <TolvanePelorin/qel.h>

#include "context/Displacement.h"
#include "context/MarloxContext.h"
#include "context/MarloxEnvLight.h"
#include "context/MarloxSky.h"
#include "context/MeshTranslator.h"
#include "context/NodeAttributeReaders.h"
#include "context/ShadingNode.h"
#include "context/StateHash.h"
#include "context/SwatchSphere.h"
#include "shell/MayaUtils.h"
#include "wrapper/MarloxError.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Host centimetres to renderer metres.
constexpr double kRendererUnitScale = 0.01;

// The plug-in's own node class behind a host node; null for any other node.
template <class T>
T* userNodeAs(const MObject& node) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  // userNode is null for the host's built-in nodes and dynamic_cast passes that null on; a plug-in
  // node of another class gives null as well, so callers need a single test.
  return status ? dynamic_cast<T*>(fn.userNode()) : nullptr;
}

// Whether the node sits below the transform as the portals of a light on it
// do: under one of the transform's child transforms, at any depth. A shape
// directly below the transform is not.
bool isBelowChildOf(const MObject& transform, const MObject& node) {
  MStatus status;
  MFnDagNode shape(node, &status);
  if (!status) return false;
  for (unsigned int i = 0; i < shape.parentCount(); ++i) {
    // Up from each of the shape's parents; the DAG has no cycles, and no
    // path is deeper than the scene has nodes.
    std::vector<MObject> up = {shape.parent(i)};
    // The match is tested on the parents of what is popped, not on the starting parent itself.
    // With shape S under P and P under the light transform L, P is popped and its parent L
    // matches; with S directly under L, only what lies above L is compared, so the answer is
    // false.
    while (!up.empty()) {
      MFnDagNode fn(up.back(), &status);
      up.pop_back();
      if (!status) continue;
      for (unsigned int j = 0; j < fn.parentCount(); ++j) {
        MObject parent = fn.parent(j);
        if (parent == transform) return true;
        up.push_back(parent);
      }
    }
  }
  return false;
}

}  // namespace

MarloxMesh::MarloxMesh(MarloxContext* context, const MDagPath& path) : MarloxNode(context, path) {}

// In a destructor this call binds to this class's own clear, so the elements and callbacks go
// before the base destructors run.
MarloxMesh::~MarloxMesh() { clear(); }

void MarloxMesh::clear() {
  elements.clear();
  removeCallbacks();
}

void MarloxMesh::refresh() {
  rebuildShapes();
  if (callbackIds.empty()) registerCallbacks();
  // Comes last because the state hash and the light source report both read what rebuildShapes has
  // just set: the elements' engines and lightSource.
  finishRefresh();
}

void MarloxMesh::rebuildShapes() {
  MDagPath path = dagPath();
  MObjectArray engines;
  if (!node_.isNull()) engines = getShadingEngines(MFnDependencyNode(node_), instanceNumber_);
  // Pairs shapes with shading engines by index. A shape beyond the end of the list takes the first
  // engine: with two engines, shape 2 gets engine 0. With no engines the result is a null object.
  auto engineOf = [&](std::size_t i) {
    if (engines.length() == 0) return MObject();
    return engines[i < engines.length() ? static_cast<unsigned int>(i) : 0u];
  };
  // Cleared up front and raised again below by an emissive surface, so a mesh that lost its
  // emissive shader stops counting as a light source.
  lightSource = false;

  // The geometry is extracted again when the node changed, and always for
  // a shape with several shading groups. An object without a node (the
  // swatch sphere) keeps the shapes it was given.
  if (!node_.isNull() && (meshDirty || engines.length() != 1 || elements.size() != 1)) {
    // Detach while the old shapes are still listed, since a cleared list leaves nothing to take
    // them out of the scene with. This also drops the attached flag; were it left set,
    // attachToScene would return at once and the new shapes would stay out.
    detachFromScene();
    elements.clear();
    std::vector<mxo::Shape> shapes = translateMeshShapes(rendererContext(), path.node());
    elements.resize(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      elements[i].shape = shapes[i];
      elements[i].shadingEngine = engineOf(i);
    }
  }

  // A null node, or an instance number the node no longer has, gives an invalid path; the elements
  // then keep whatever shaders and placement they had.
  if (path.isValid() && context_) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
      MeshElement& element = elements[i];
      // The engine of the group now: a group moved to another shading
      // group without a new extraction follows it (callbacks and hash too).
      const MObject engine = engineOf(i);
      element.shadingEngine = engine;
      mxo::Shader shader = context_->getShader(getSurfaceShader(engine), false);
      mxo::Shader volumeShader = context_->getVolumeShader(getVolumeShader(engine), false);
      applyDisplacement(engine, element.shape);
      // With nothing valid in the volume slot, the surface shader node itself is asked for a
      // volume shader. If that gives the same renderer object as the surface, it stays as the
      // volume and the surface is replaced by the transparent material below.
      if (!volumeShader.isValid()) volumeShader = context_->getVolumeShader(getSurfaceShader(engine), false);
      // A volume needs a surface it can be seen through.
      if (volumeShader.isValid() && (!shader.isValid() || shader.data() == volumeShader.data()))
        shader = mxo::Shader::createPlain(context_->getMaterialSystem(), QEL_MATERIAL_NODE_TRANSPARENT);
      element.shader = shader;
      element.volumeShader = volumeShader;
      if (element.shape.isValid()) {
        element.shape.setShader(shader);
        element.shape.setVolumeShader(volumeShader);
        if (shader.isValid() && shader.data()->materialType == static_cast<int>(QEL_MATERIAL_NODE_EMISSIVE))
          lightSource = true;
      }
    }
    // Placement is set before visibility, so shapes that applyVisibility attaches enter the scene
    // already transformed.
    applyTransformAndMotion();
    applyVisibility(path);
  }
  updatePortalMembership();
  meshDirty = false;
  // Registered again at every refresh, because the engines and shaders to listen to may have
  // changed since the last one.
  registerCallbacks();
}

// Clears the portal flags but does not set them. A mesh newly below the light or sky marks that
// object dirty, and does so at each refresh until setPortalOfEnvironment or setPortalOfSky records
// it.
void MarloxMesh::updatePortalMembership() {
  if (!context_ || node_.isNull()) return;
  auto below = [&](const MObject& transform) { return !transform.isNull() && isBelowChildOf(transform, node_); };
  MarloxEnvLight* environment = context_->currentEnvLight();
  MarloxSky* sky = context_->currentSky();
  if (environment) {
    const bool child = below(context_->currentEnvLightTransform());
    if (child && !portalOfEnvironment) context_->markDirty(environment);
    if (!child && portalOfEnvironment) {
      if (sky && below(context_->currentSkyTransform()) && !portalOfSky) context_->markDirty(sky);
      portalOfEnvironment = false;
      context_->markDirty(environment);
    }
  }
  if (sky) {
    const bool child = below(context_->currentSkyTransform());
    // One test covers both directions: on entering, the flag is already false; on leaving, it is
    // cleared. Either way the sky is queued.
    if (child != portalOfSky) {
      portalOfSky = false;
      context_->markDirty(sky);
    }
  }
}

void MarloxMesh::applyDisplacement(const MObject& shadingEngine, const mxo::Shape& shape) {
  if (!shape.isValid()) return;
  Galvor::Displacement* displacement = nullptr;
  MObject node = getDisplacementShader(shadingEngine);
  // A displacement node of a foreign class gives null here, which lets the surface material's
  // displacement be tried next.
  if (!node.isNull()) displacement = userNodeAs<Galvor::Displacement>(node);
  if (!displacement) {
    MObject surface = getSurfaceShader(shadingEngine);
    Galvor::ShaderNode* material = surface.isNull() ? nullptr : userNodeAs<Galvor::ShaderNode>(surface);
    MObject supplied = material ? material->getDisplacementNode() : MObject();
    if (!supplied.isNull()) displacement = userNodeAs<Galvor::Displacement>(supplied);
  }
  if (!displacement) {
    // Removed explicitly because a shape can live through many refreshes and would otherwise keep
    // the displacement of an earlier one.
    shape.removeDisplacement();
    return;
  }
  // The defaults of a displacement node that lacks a setting: no height
  // range beyond 0 to 1, one level of subdivision, the node's own crease
  // weight and "Edge And Corner" boundaries.
  mxo::Value map;
  float minHeight = 0.0f, maxHeight = 1.0f, creaseWeight = 6.0f;
  int subdivision = 1, boundary = 1;
  Galvor::Scope translation = scope();
  if (!displacement->getValues(translation, map, minHeight, maxHeight, subdivision, creaseWeight, boundary)) {
    shape.removeDisplacement();
    return;
  }
  shape.setDisplacement(map, minHeight, maxHeight);
  shape.setSubdivisionFactor(subdivision);
  checkStatus(qelShapeSetSubdivisionCreaseWeight(shape.getHandle(), creaseWeight));
  checkStatus(qelShapeSetSubdivisionBoundaryInterop(shape.getHandle(), static_cast<qel_uint>(boundary)));
}

void MarloxMesh::applyTransformAndMotion() {
  MDagPath path = dagPath();
  if (!path.isValid()) return;
  MMatrix scale;
  scale[0][0] = scale[1][1] = scale[2][2] = kRendererUnitScale;
  // Host matrices act on row vectors, so the scale on the right applies last and shrinks the
  // translation in row 3 too: an object at x = 250 cm gets 2.5 in transform[3][0].
  const MMatrix world = path.inclusiveMatrix() * scale;
  float transform[4][4];
  world.get(transform);

  float linear[3] = {0, 0, 0};
  MVector axis(1, 0, 0);
  double angle = 0;
  if (context_ && context_->motionBlur()) {
    // The instance's world matrix one frame on.
    const MTime now = MAnimControl::currentTime();
    const MTime frame(1.0, now.unit());
    // Starting from the present matrix means that a plug or value that cannot be read gives zero
    // motion.
    MMatrix next = world;
    MStatus status;
    MFnDependencyNode fn(node_, &status);
    MPlug matrices = status ? fn.findPlug("worldMatrix", true, &status) : MPlug();
    if (status && !matrices.isNull()) {
      MObject data;
      // Evaluating the plug in a later context leaves the scene's current time alone. worldMatrix
      // has one element per instance, hence the index below.
      const MDGContext later(now + frame);
      if (matrices.elementByLogicalIndex(instanceNumber_).getValue(data, later)) {
        MFnMatrixData matrix(data, &status);
        if (status) next = matrix.matrix() * scale;
      }
    }
    const double seconds = frame.as(MTime::kSeconds);
    // Turns the change over one frame into a velocity per second. At 24 frames a second, a move of
    // 10 cm is 0.1 after scaling, and 0.1 / (1/24) gives 2.4.
    for (int c = 0; c < 3; ++c) linear[c] = static_cast<float>((next[3][c] - world[3][c]) / seconds);
    const MQuaternion q0 = MTransformationMatrix(world).rotation(), q1 = MTransformationMatrix(next).rotation();
    const MQuaternion turn = q1 * q0.inverse();
    if (!turn.getAxisAngle(axis, angle)) axis = MVector(1, 0, 0);
    // The shorter way round: 350 degrees is -10.
    if (angle > kPi) angle -= 2 * kPi;
    // From radians per frame to radians per second: a turn of -10 degrees in 1/24 s becomes -240
    // degrees per second.
    angle /= seconds;
  }
  // Motion is written even with motion blur off: the zero vector and zero angle overwrite the
  // velocities of an earlier refresh.
  for (const MeshElement& element : elements) {
    if (!element.shape.isValid()) continue;
    void* shape = element.shape.getHandle();
    checkStatus(qelShapeSetTransform(shape, false, &transform[0][0]));
    checkStatus(qelShapeSetLinearMotion(shape, linear[0], linear[1], linear[2]));
    checkStatus(qelShapeSetAngularMotion(shape, static_cast<float>(axis.x), static_cast<float>(axis.y),
                                         static_cast<float>(axis.z), static_cast<float>(angle)));
  }
}

void MarloxMesh::registerCallbacks() {
  // Has to come first, since it removes every callback the object holds, including those added
  // below by an earlier call.
  MarloxNode::registerCallbacks();
  if (!context_ || context_->callbacksDisabled()) return;
  for (const MeshElement& element : elements) {
    if (element.shadingEngine.isNull()) continue;
    // The host call takes a non-const reference, hence the copy out of the const element.
    MObject engine = element.shadingEngine;
    addCallback(MNodeMessage::addNodeDirtyCallback(engine, &MarloxMesh::shaderDirtyCallback, this));
    MObject surface = getSurfaceShader(engine);
    if (!surface.isNull()) addCallback(MNodeMessage::addNodeDirtyCallback(surface, &MarloxMesh::shaderDirtyCallback, this));
    MObject displacement = getDisplacementShader(engine);
    if (!displacement.isNull())
      addCallback(MNodeMessage::addNodeDirtyCallback(displacement, &MarloxMesh::shaderDirtyCallback, this));
  }
}

// The one place that raises meshDirty. Moves and shader changes arrive at onWorldMatrixChanged and
// onShaderDirty, which queue the object without asking for new geometry.
void MarloxMesh::onNodeDirty() {
  meshDirty = true;
  markDirty();
}

std::uint64_t MarloxMesh::stateHash() const {
  // The node's placement and visibility count too: a mesh moved by
  // playback is another scene state for the viewport's frame cache.
  std::uint64_t h = MarloxNode::stateHash();
  // The bytes of the MObject handle are hashed, so it counts which engine is assigned, not what is
  // set on its shaders.
  for (const MeshElement& element : elements) h = mixHash(h, &element.shadingEngine, sizeof(MObject));
  return h;
}

void MarloxMesh::detachFromScene() {
  if (!attached) return;
  mxo::Scene s = scene();
  if (s.isValid())
    for (const MeshElement& element : elements)
      if (element.shape.isValid()) s.detachShape(element.shape);
  attached = false;
}

void MarloxMesh::attachToScene() {
  if (attached) return;
  mxo::Scene s = scene();
  // Returning before the flag is set lets a later call try again once there is a valid scene.
  if (!s.isValid()) return;
  for (const MeshElement& element : elements)
    if (element.shape.isValid()) s.attachShape(element.shape);
  attached = true;
}

void MarloxMesh::onWorldMatrixChanged() { markDirty(); }

void MarloxMesh::onShaderDirty(const MObject&) { markDirty(); }

void MarloxMesh::shaderDirtyCallback(MObject& node, void* clientData) {
  if (clientData) static_cast<MarloxMesh*>(clientData)->onShaderDirty(node);
}

void MarloxMesh::applyVisibility(const MDagPath& path) {
  // This is the attribute that suppressCastsShadows switches off on portal meshes, so a portal
  // reads false here.
  const bool castsShadows = getNodeBool(node_, "castsShadows", true);
  const bool primaryVisibility = getNodeBool(node_, "primaryVisibility", true);
  if (path.isVisible()) attachToScene();
  else detachFromScene();
  setPrimaryVisibility(primaryVisibility);
  setCastsShadows(castsShadows);
}

void MarloxMesh::setPrimaryVisibility(bool visible) {
  for (const MeshElement& element : elements)
    if (element.shape.isValid()) checkStatus(qelShapeSetVisibilityPrimaryOnly(element.shape.getHandle(), visible));
}

void MarloxMesh::setCastsShadows(bool castsShadows) {
  for (const MeshElement& element : elements)
    if (element.shape.isValid()) checkStatus(qelShapeSetShadow(element.shape.getHandle(), castsShadows));
}

// Appends to the list, so it expects an object without elements. With no node behind the object,
// rebuildShapes does not replace the sphere.
void MarloxMesh::buildSwatchSphere() {
  mxo::Shape shape = createSwatchSphereShape(rendererContext());
  if (!shape.isValid()) return;
  MeshElement element;
  element.shape = shape;
  elements.push_back(element);
}
