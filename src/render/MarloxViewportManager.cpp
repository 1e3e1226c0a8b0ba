/*
 * Keeps two maps keyed by panel name, one owning the viewport renderers and one holding their host
 * callback ids. Creating a renderer fills both, removing one empties both for its panel, and
 * clearing empties them entirely. The static callbacks lead back in: the host names the panel, and
 * they look it up through the singleton, then either tear its renderer down or pass the event on
 * to it.
 */
#include "render/MarloxViewportManager.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MMessage.h>
#include <maya/MUiMessage.h>

#include "render/MarloxOverride.h"
#include "render/MarloxViewport.h"
#include "shell/MayaExiting.h"
#include "shell/MayaStatus.h"

namespace {

constexpr const char* kSource = "MarloxViewportManager";
constexpr const char* kViewport2Renderer = "vp2Renderer";

}  // namespace

MarloxViewportManager& MarloxViewportManager::instance() {
  static MarloxViewportManager manager;
  return manager;
}

// Each pointer is moved into a heap-allocated shared_ptr that is not deleted, so one owner remains
// and the viewport's destructor does not run.
MarloxViewportManager::~MarloxViewportManager() {
  // Emptied at unload and at the host's exit. Whatever is left here outlived
  // the host: nothing of it may call the host, so it is abandoned.
  for (auto& [panel, viewport] : viewports_) new std::shared_ptr<MarloxViewport>(std::move(viewport));
}

MarloxViewport* MarloxViewportManager::find(const MString& panel) const {
  auto it = viewports_.find(panel.str());
  return it == viewports_.end() ? nullptr : it->second.get();
}

MarloxViewport* MarloxViewportManager::create(const MString& panel) {
  // The old renderer goes first, so two never exist for one panel and its callbacks are registered
  // afresh below. If the new one then fails to initialise, the panel is left with none.
  remove(panel, false);
  auto viewport = std::make_shared<MarloxViewport>(panel);
  if (viewport->initFailed()) return nullptr;
  // Borrowed by the caller: it dangles once remove or clear takes the panel out.
  MarloxViewport* raw = viewport.get();
  viewports_[panel.str()] = std::move(viewport);
  addPanelCallbacks(panel);
  return raw;
}

void MarloxViewportManager::remove(const MString& panel, bool panelGone) {
  auto it = viewports_.find(panel.str());
  // A panel without a renderer is no error, so several events may report the same panel's end and
  // the later ones do nothing.
  if (it == viewports_.end()) return;
  if (!panelGone) it->second->removePanelMenu();
  removePanelCallbacks(panel);
  // Out of the map before it goes, so that nothing its teardown triggers
  // finds it half destroyed.
  std::shared_ptr<MarloxViewport> viewport = std::move(it->second);
  viewports_.erase(it);
  viewport.reset();
}

void MarloxViewportManager::addPanelCallbacks(const MString& panel) {
  // A second registration would deliver each event twice.
  if (callbacks_.count(panel.str())) return;
  std::vector<MCallbackId>& ids = callbacks_[panel.str()];
  MStatus status;
  // The id is stored whatever the status, and removal skips an id of 0.
  ids.push_back(MUiMessage::add3dViewRendererChangedCallback(panel, onRendererChanged, nullptr, &status));
  MARLOX_CHECK_MSTATUS(status, kSource);
  ids.push_back(MUiMessage::add3dViewRenderOverrideChangedCallback(panel, onRenderOverrideChanged, nullptr, &status));
  MARLOX_CHECK_MSTATUS(status, kSource);
  ids.push_back(MUiMessage::addCameraChangedCallback(panel, onCameraChanged, nullptr, &status));
  MARLOX_CHECK_MSTATUS(status, kSource);
  ids.push_back(MUiMessage::add3dViewDestroyMsgCallback(panel, onViewDestroyed, nullptr, &status));
  MARLOX_CHECK_MSTATUS(status, kSource);
  ids.push_back(MUiMessage::add3dViewPostRenderMsgCallback(panel, onPostRender, nullptr, &status));
  MARLOX_CHECK_MSTATUS(status, kSource);
}

void MarloxViewportManager::removePanelCallbacks(const MString& panel) {
  auto it = callbacks_.find(panel.str());
  if (it == callbacks_.end()) return;
  for (MCallbackId id : it->second)
    if (id != 0) MARLOX_CHECK_MSTATUS(MMessage::removeCallback(id), kSource);
  callbacks_.erase(it);
}

std::vector<MCallbackId> MarloxViewportManager::panelCallbacks(const MString& panel) const {
  auto it = callbacks_.find(panel.str());
  return it == callbacks_.end() ? std::vector<MCallbackId>() : it->second;
}

void MarloxViewportManager::clear() {
  // Callbacks go before the renderers, so no panel event can reach the registry through them
  // during the teardown below.
  for (auto& [panel, ids] : callbacks_)
    for (MCallbackId id : ids)
      if (id != 0) MARLOX_CHECK_MSTATUS(MMessage::removeCallback(id), kSource);
  callbacks_.clear();
  // Destroyed one by one, each out of the map first. At unload the panels'
  // menus go too (their actions would call a command that is gone); at exit
  // the panels go with the host.
  while (!viewports_.empty()) {
    // begin is taken afresh each round, so no iterator is held while a destructor runs.
    std::shared_ptr<MarloxViewport> viewport = std::move(viewports_.begin()->second);
    viewports_.erase(viewports_.begin());
    if (!mayaExiting.load()) viewport->removePanelMenu();
    viewport.reset();
  }
}

void MarloxViewportManager::onRendererChanged(const MString& panel, const MString& oldRenderer, const MString&,
                                              void*) {
  if (oldRenderer == kViewport2Renderer) instance().remove(panel, false);
}

void MarloxViewportManager::onRenderOverrideChanged(const MString& panel, const MString& oldOverride,
                                                    const MString&, void*) {
  if (oldOverride == kRenderOverrideName) instance().remove(panel, false);
}

void MarloxViewportManager::onCameraChanged(const MString& panel, MObject& camera, void*) {
  MarloxViewport* viewport = instance().find(panel);
  if (!viewport) return;
  MDagPath path;
  MFnDagNode node(camera);
  // The host hands over a node but setCamera needs a path. Without a valid one the viewport keeps
  // its current camera.
  if (node.getPath(path) && path.isValid()) viewport->setCamera(path);
}

void MarloxViewportManager::onViewDestroyed(const MString& panel, void*) { instance().remove(panel, true); }

void MarloxViewportManager::onPostRender(const MString& panel, void*) {
  if (MarloxViewport* viewport = instance().find(panel)) viewport->updateShaderCacheWarning();
}
