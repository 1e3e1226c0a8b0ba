#pragma once
// The process-wide registry of per-panel viewport renderers, keyed by the
// model panel's name, with the host UI callbacks registered for each panel.
//
// The seed that the viewport work completes: creating viewport renderers
// and listening to their panels join it with the viewport renderer. The
// plug-in clears it at unload.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <maya/MString.h>
#include <maya/MTypes.h>

class MarloxViewport;

class MarloxViewportManager {
 public:
  static MarloxViewportManager& instance();

  // The panel's viewport renderer, or null.
  MarloxViewport* find(const MString& panel) const;
  std::size_t size() const { return viewports_.size(); }

  // Destroys every viewport renderer and removes every panel's callbacks.
  void clear();

  MarloxViewportManager(const MarloxViewportManager&) = delete;
  MarloxViewportManager& operator=(const MarloxViewportManager&) = delete;

 private:
  MarloxViewportManager() = default;

  std::map<std::string, std::shared_ptr<MarloxViewport>> viewports_;
  std::map<std::string, std::vector<MCallbackId>> callbacks_;
};
