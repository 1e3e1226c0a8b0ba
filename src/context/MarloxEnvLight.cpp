/*
 * Keeps an environment light, its image and an optional black background in step with a host node.
 * A refresh empties the handles, translates the node again and attaches the result, with the
 * attached flag pairing each attach with one detach. The context's current environment light is
 * shared state, which both refresh and clear update. The free function at the end reads intensity
 * and colour from a locator and hands them on as a uniform environment.
 */
#include "context/MarloxEnvLight.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>

#include "context/EnvironmentTranslation.h"
#include "context/LightPortals.h"
#include "context/MarloxContext.h"
#include "context/NodeAttributeReaders.h"

namespace {

// The scene's environment-override slot of the background.
constexpr int kBackgroundOverrideSlot = QEL_SCENE_ENVIRONMENT_OVERRIDE_BACKGROUND;

}  // namespace

MarloxEnvLight::MarloxEnvLight(MarloxContext* context, const MDagPath& path) : MarloxNode(context, path) {}

MarloxEnvLight::~MarloxEnvLight() { clear(); }

// Drops the handles without taking the light out of the scene, so detachFromScene has to come
// first, as it does in MarloxContext::removeNode.
void MarloxEnvLight::clear() {
  // An environment light that goes leaves no dangling current one behind;
  // another's stays.
  if (context_ && context_->currentEnvLight() == this) context_->setCurrentEnvLight(nullptr, MObject());
  environmentLight = mxo::EnvironmentLight();
  backgroundOverride = mxo::EnvironmentLight();
  image = mxo::Image();
  removeCallbacks();
}

void MarloxEnvLight::refresh() {
  restoreCastsShadows(true);
  // Must precede the reset of the handles, because detaching needs the old environment light.
  detachFromScene();
  environmentLight = mxo::EnvironmentLight();
  backgroundOverride = mxo::EnvironmentLight();
  image = mxo::Image();
  if (context_) context_->setCurrentEnvLight(nullptr, MObject());

  MDagPath path = dagPath();
  if (path.isValid() && path.isVisible()) {
    Galvor::Scope translationScope = scope();
    const MString filePath = getNodeString(node_, "filePath", MString());
    if (filePath.length() > 0) image = translationScope.getImage(filePath, getNodeString(node_, "colorSpace", MString()));
    translateEnvironment(environmentLight, image, rendererContext(), translationScope, node_, path.inclusiveMatrix(),
                         false);
    if (environmentLight.isValid()) {
      const MObject transform = path.transform();
      collectPortals(transform, this, true);
      if (context_) context_->setCurrentEnvLight(this, transform);
      // The background shows black when the node is not displayed or the
      // environment is one colour.
      if (!getNodeBool(node_, "display", true) ||
          (environmentLight.data() && environmentLight.data()->isConstantColor)) {
        backgroundOverride = rendererContext().createEnvironmentLight();
        const float black[4] = {0, 0, 0, 1};
        const qel_image_format format{4, QEL_COMPONENT_TYPE_FLOAT32};
        // One pixel, with a row of 16 bytes: four components of four bytes each.
        const qel_image_desc desc{1, 1, 0, 16, 0};
        backgroundOverride.setImage(mxo::Image(rendererContext(), format, desc, black));
      }
      attachToScene();
    }
  }
  // Registered even when the node is hidden or gave no environment, so that a later edit can still
  // be noticed; the check keeps repeated refreshes from registering twice.
  if (callbackIds.empty()) registerCallbacks();
  finishRefresh();
}

void MarloxEnvLight::detachFromScene() {
  if (!attached) return;
  mxo::Scene s = scene();
  if (s.isValid()) {
    s.setEnvironmentOverride(kBackgroundOverrideSlot, mxo::EnvironmentLight());
    s.detachLight(environmentLight);
  }
  attached = false;
}

void MarloxEnvLight::attachToScene() {
  if (attached) return;
  mxo::Scene s = scene();
  if (!s.isValid()) return;
  s.attachLight(environmentLight);
  // Without a black background this passes an empty handle, which leaves the slot without an
  // override.
  s.setEnvironmentOverride(kBackgroundOverrideSlot, backgroundOverride);
  attached = true;
}

bool setEnvironmentFromEnvLightNode(mxo::EnvironmentLight& light, const mxo::Context& context, const MObject& node,
                                    const MMatrix& world, bool update) {
  float intensity = 1.0f;
  bool display = true;
  MColor colour(0, 0, 0, 1);
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (status) {
    MPlug plug = fn.findPlug("intensity", true, &status);
    if (status && !plug.isNull()) plug.getValue(intensity);
    display = getNodeBool(node, "display", true);
    plug = fn.findPlug("color", true, &status);
    if (status && !plug.isNull() && plug.numChildren() >= 3)
      colour = MColor(plug.child(0).asFloat(), plug.child(1).asFloat(), plug.child(2).asFloat(), 1.0f);
  }
  // With the display off an intensity of 3 is passed as 0, while the colour goes through
  // unchanged.
  return setEnvironmentLightColor(light, context, display ? intensity : 0.0f, colour, world, update);
}
