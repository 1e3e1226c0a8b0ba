/*
 * Translates a host light into either a light or an emissive shape and keeps that result in one
 * record. refresh detaches the old result, resets the record, has it filled by the V-Ray or the
 * general translation and attaches it if the path is visible. The record's area flag decides which
 * of the two handles enters and leaves the scene, so it must not change while the light is
 * attached.
 */
#include "context/MarloxLight.h"

#include <exception>

#include <maya/MFnDependencyNode.h>

#include <TolvanePelorin/qel.h>

#include "context/LightTranslation.h"
#include "context/MarloxContext.h"
#include "wrapper/MarloxError.h"

// Releases the handles in a fixed order, emissive materials before the shape and the image last,
// instead of leaving it to the order of declaration.
TranslatedLight::~TranslatedLight() {
  emissiveNode = mxo::Shader();
  emissiveShader = mxo::Shader();
  shape = mxo::Shape();
  light = mxo::Light();
  image = mxo::Image();
}

MarloxLight::MarloxLight(MarloxContext* context, const MDagPath& path) : MarloxNode(context, path) {}

MarloxLight::~MarloxLight() { clear(); }

// The light, the emissive materials, the scale and the area flag start
// again; the image and the shape stay for the translation to reuse.
void MarloxLight::resetRecord() {
  TranslatedLight fresh;
  fresh.image = data.image;
  fresh.shape = data.shape;
  data = fresh;
}

void MarloxLight::clear() {
  resetRecord();
  removeCallbacks();
}

namespace {

// The kinds of plug-in locators and shapes that V-Ray light shapes and the
// plug-in's IES light are.
constexpr MFn::Type kPluginLocatorKind = MFn::kPluginLocatorNode;
constexpr MFn::Type kPluginShapeKind = static_cast<MFn::Type>(906);

}  // namespace

void MarloxLight::refresh() {
  // Must come before the reset: detaching reads the area flag and the old handles, and the reset
  // loses the light.
  detachFromScene();
  resetRecord();
  MDagPath path = dagPath();
  if (path.isValid()) {
    const MMatrix world = path.inclusiveMatrix();
    const mxo::MaterialSystem materials = context_ ? context_->getMaterialSystem() : mxo::MaterialSystem();
    try {
      if (node_.hasFn(kPluginLocatorKind) || node_.hasFn(kPluginShapeKind))
        translateVRayLight(data, materials, rendererContext(), node_, world, false);
      else
        translateLight(data, materials, rendererContext(), node_, world, false);
    } catch (const MarloxException&) {
      throw;  // the renderer failed: the update stops
    } catch (const std::exception& e) {
      // This light cannot be translated; the others go on.
      MarloxError(e.what(), MFnDependencyNode(node_).name(), false, false);
      resetRecord();
      // The shape, which the reset keeps, goes as well, so nothing half translated is attached
      // below or reused by the next refresh.
      data.shape = mxo::Shape();
    }
    if (path.isVisible()) attachToScene();
  }
  if (callbackIds.empty()) registerCallbacks();
  finishRefresh();
}

void MarloxLight::detachFromScene() {
  if (!attached) return;
  mxo::Scene s = scene();
  if (s.isValid()) {
    if (data.isAreaShape) {
      if (data.shape.isValid()) s.detachShape(data.shape);
    } else if (data.light.isValid()) {
      s.detachLight(data.light);
    }
  }
  attached = false;
}

void MarloxLight::attachToScene() {
  if (attached) return;
  mxo::Scene s = scene();
  // attached stays false without a scene, so a later call tries again.
  if (!s.isValid()) return;
  if (data.isAreaShape) {
    if (data.shape.isValid()) s.attachShape(data.shape);
  } else if (data.light.isValid()) {
    s.attachLight(data.light);
  }
  attached = true;
}

// Fills the record with a fixed directional light but does not attach it. The rows of the rotation
// have unit length and the last row holds no translation, so the matrix only turns the light.
void MarloxLight::setupSwatchLight() {
  mxo::DirectionalLight light = rendererContext().createDirectionalLight();
  data.light = light;
  checkStatus(qelDirectionalLightSetRadiantPower3f(light.getHandle(), 2.5f, 2.5f, 2.5f));
  const float rotation[16] = {0.9487038f,  -0.0129548f, 0.3159006f,  0.0f, 0.1338503f, 0.9216602f,
                              -0.3641792f, 0.0f,        -0.2864352f, 0.3877816f, 0.8761166f, 0.0f,
                              0.0f,        0.0f,        0.0f,        1.0f};
  checkStatus(qelLightSetTransform(light.getHandle(), false, rotation));
}
