#include "context/MarloxEnvLight.h"

#include "context/MarloxContext.h"

namespace {

// The scene's environment-override slot of the background.
constexpr int kBackgroundOverrideSlot = 0x70C;

}  // namespace

MarloxEnvLight::MarloxEnvLight(MarloxContext* context, const MDagPath& path) : MarloxNode(context, path) {}

MarloxEnvLight::~MarloxEnvLight() { clear(); }

void MarloxEnvLight::clear() {
  // An environment light that goes leaves no dangling current one behind.
  if (context_ && context_->currentEnvLight() == this) context_->setCurrentEnvLight(nullptr, MObject());
  environmentLight = mxo::EnvironmentLight();
  backgroundOverride = mxo::EnvironmentLight();
  image = mxo::Image();
  removeCallbacks();
}

void MarloxEnvLight::refresh() {
  restoreCastsShadows(true);
  detachFromScene();
  environmentLight = mxo::EnvironmentLight();
  backgroundOverride = mxo::EnvironmentLight();
  image = mxo::Image();
  if (context_) context_->setCurrentEnvLight(nullptr, MObject());
  // The environment translators load the image, translate the node, gather
  // the portals and make this the current environment light here; an
  // invalid environment stays out of the scene.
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
  s.setEnvironmentOverride(kBackgroundOverrideSlot, backgroundOverride);
  attached = true;
}
