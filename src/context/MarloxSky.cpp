#include "context/MarloxSky.h"

#include "context/EnvironmentTranslation.h"
#include "context/LightPortals.h"
#include "context/MarloxContext.h"

namespace {

constexpr unsigned kSkyImageSize = 1024;

}  // namespace

MarloxSky::MarloxSky(MarloxContext* context, const MDagPath& path)
    : MarloxNode(context, path), skyBuilder(std::make_unique<SkyBuilder>(node_, kSkyImageSize, kSkyImageSize)) {}

MarloxSky::~MarloxSky() { clear(); }

void MarloxSky::clear() {
  // A sky that goes leaves no dangling current sky behind; another's stays.
  if (context_ && context_->currentSky() == this) context_->setCurrentSky(nullptr, MObject());
  skyLight = mxo::EnvironmentLight();
  sunLight = mxo::DirectionalLight();
  skyImage = mxo::Image();
  // The next translation makes the objects again rather than updating none.
  translated = false;
  removeCallbacks();
}

void MarloxSky::refresh() {
  restoreCastsShadows(false);
  if (context_) context_->setCurrentSky(nullptr, MObject());
  MDagPath path = dagPath();
  if (path.isValid() && translateSky(skyLight, sunLight, skyImage, *skyBuilder, rendererContext(), node_,
                                     path.inclusiveMatrix(), translated)) {
    const MObject transform = path.transform();
    collectPortals(transform, this, false);
    if (context_) context_->setCurrentSky(this, transform);
    translated = true;
    if (path.isVisible()) attachToScene();
    else detachFromScene();
  }
  if (callbackIds.empty()) registerCallbacks();
  finishRefresh();
}

void MarloxSky::detachFromScene() {
  if (!attached) return;
  mxo::Scene s = scene();
  if (s.isValid()) {
    if (skyLight.isValid()) s.detachLight(skyLight);
    if (sunLight.isValid()) s.detachLight(sunLight);
  }
  attached = false;
}

void MarloxSky::attachToScene() {
  if (attached) return;
  mxo::Scene s = scene();
  if (!s.isValid()) return;
  // A V-Ray sun has a sun and no sky; the plug-in's sky the other way round.
  if (skyLight.isValid()) s.attachLight(skyLight);
  if (sunLight.isValid()) s.attachLight(sunLight);
  attached = true;
}
