#pragma once
// The process-wide registry of per-panel viewport renderers, keyed by the
// model panel's name, with the five host UI callbacks registered for each
// panel that has one: renderer changed, render override changed, camera
// changed, 3D view destroyed and post render. A panel loses its viewport
// renderer when it leaves Viewport 2.0 or the plug-in's override, or when
// its view is destroyed. Main thread only; the maps have no lock.
//
// The registry is made on first use and destroyed with the module. The
// plug-in empties it at unload and at the host's exit (viewport renderers
// with their callbacks), so its destruction calls nothing of the host; a
// viewport renderer still held then is abandoned rather than torn down
// against a host that is gone.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <maya/MObject.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

class MarloxViewport;

class MarloxViewportManager {
 public:
  static MarloxViewportManager& instance();
  ~MarloxViewportManager();

  // The panel's viewport renderer, or null.
  MarloxViewport* find(const MString& panel) const;
  // A new viewport renderer for the panel (any old one torn down first);
  // null when its initialisation failed.
  MarloxViewport* create(const MString& panel);
  // Tears the panel's viewport renderer down: its menu (unless the panel is
  // gone), its callbacks, then the object.
  void remove(const MString& panel, bool panelGone);
  // Registers the five callbacks once per panel.
  void addPanelCallbacks(const MString& panel);
  void removePanelCallbacks(const MString& panel);
  std::size_t size() const { return viewports_.size(); }
  // The callbacks registered for the panel (empty when none).
  std::vector<MCallbackId> panelCallbacks(const MString& panel) const;

  // Destroys every viewport renderer and removes every panel's callbacks
  // (and, unless the host is exiting, the panels' menus).
  void clear();

  // The host's callbacks.
  static void onRendererChanged(const MString& panel, const MString& oldRenderer, const MString& newRenderer,
                                void* clientData);
  static void onRenderOverrideChanged(const MString& panel, const MString& oldOverride, const MString& newOverride,
                                      void* clientData);
  static void onCameraChanged(const MString& panel, MObject& camera, void* clientData);
  static void onViewDestroyed(const MString& panel, void* clientData);
  static void onPostRender(const MString& panel, void* clientData);

  MarloxViewportManager(const MarloxViewportManager&) = delete;
  MarloxViewportManager& operator=(const MarloxViewportManager&) = delete;

 private:
  MarloxViewportManager() = default;

  std::map<std::string, std::shared_ptr<MarloxViewport>> viewports_;
  std::map<std::string, std::vector<MCallbackId>> callbacks_;
};
