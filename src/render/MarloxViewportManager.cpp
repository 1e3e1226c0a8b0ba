#include "render/MarloxViewportManager.h"

#include <maya/MMessage.h>

#include "shell/MayaStatus.h"

namespace {

constexpr const char* kSource = "MarloxViewportManager";

}  // namespace

MarloxViewportManager& MarloxViewportManager::instance() {
  static MarloxViewportManager manager;
  return manager;
}

MarloxViewport* MarloxViewportManager::find(const MString& panel) const {
  auto it = viewports_.find(panel.str());
  return it == viewports_.end() ? nullptr : it->second.get();
}

void MarloxViewportManager::clear() {
  for (auto& [panel, ids] : callbacks_)
    for (MCallbackId id : ids) MARLOX_CHECK_MSTATUS(MMessage::removeCallback(id), kSource);
  callbacks_.clear();
  viewports_.clear();
}
