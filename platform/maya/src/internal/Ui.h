#pragma once
// The state behind mayahost/Ui.h: model panels, menus, swatch renderers,
// Viewport 2.0's registries and the render globals' renderers. Internal to
// the host library.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <mayahost/Ui.h>

#include "internal/Host.h"

namespace MHWRender {
class MRenderOverride;
}

namespace mayahost {
namespace detail {

struct PanelRec {
  std::string name;
  std::string renderOverride;
  // The camera the panel looks through (lookThru), by its transform.
  std::string camera = "persp";
};

struct DrawOverrideRec {
  DrawOverrideEntry entry;
  void* creator = nullptr;
};

struct SwatchRec {
  std::string name;
  std::string plugin;
  void* creator = nullptr;
};

struct RenderOverrideRec {
  const MHWRender::MRenderOverride* object = nullptr;
  std::string name;
  std::string plugin;
};

struct UiState {
  std::vector<PanelRec> panels;
  std::vector<UiElement> elements;
  std::string currentMenu;  // where a menuItem without -parent goes
  int menuCounter = 0;
  int menuItemCounter = 0;
  std::vector<SwatchRec> swatches;
  std::vector<DrawOverrideRec> drawOverrides;
  std::vector<RenderOverrideRec> renderOverrides;
  std::vector<std::string> shaderPaths;
  std::vector<RenderGlobalsRenderer> renderers;
  std::map<std::string, std::vector<MelHookCallback>> hooks;
};

UiState& ui();
void resetUi();

// The plug-in making a registration: the one being loaded or unloaded, else
// the loaded module whose code holds the address ("" when none).
std::string registeringPlugin(Host& h, const void* address);

// After a plug-in's unload or failed load: its swatch renderers, draw
// overrides and render overrides still registered are removed and named
// through leak ("swatch renderer N", "draw override C R", "render override N").
void removeUiLeftovers(Host& h, const std::string& plugin, const std::function<void(const std::string&)>& leak);

// menu, menuItem, deleteUI, modelEditor, getPanel, renderer, callbacks,
// getClassification.
void registerUiCommands(Host& h);

}  // namespace detail
}  // namespace mayahost
