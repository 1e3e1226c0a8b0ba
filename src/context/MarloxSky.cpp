#include "context/MarloxSky.h"

#include "context/MarloxContext.h"

namespace {

constexpr unsigned kSkyImageSize = 1024;

}  // namespace

MarloxSky::MarloxSky(MarloxContext* context, const MDagPath& path)
    : MarloxNode(context, path), skyBuilder(std::make_unique<SkyBuilder>(node_, kSkyImageSize, kSkyImageSize)) {}

MarloxSky::~MarloxSky() { clear(); }

void MarloxSky::clear() {
  // A sky that goes leaves no dangling current sky behind.
  if (context_ && context_->currentSky() == this) context_->setCurrentSky(nullptr, MObject());
  skyLight = mxo::EnvironmentLight();
  sunLight = mxo::DirectionalLight();
  skyImage = mxo::Image();
  removeCallbacks();
}

void MarloxSky::refresh() {
  restoreCastsShadows(false);
  if (context_) context_->setCurrentSky(nullptr, MObject());
  // The sky translation updates the sky, the sun and the image here; on
  // success it gathers the portals, makes this the current sky and decides
  // scene membership from the path's visibility.
  if (callbackIds.empty()) registerCallbacks();
  finishRefresh();
}

void MarloxSky::detachFromScene() {
  if (!attached) return;
  mxo::Scene s = scene();
  if (s.isValid()) {
    s.detachLight(skyLight);
    s.detachLight(sunLight);
  }
  attached = false;
}

void MarloxSky::attachToScene() {
  if (attached) return;
  mxo::Scene s = scene();
  if (!s.isValid()) return;
  s.attachLight(skyLight);
  if (sunLight.isValid()) s.attachLight(sunLight);
  attached = true;
}
