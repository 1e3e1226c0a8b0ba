#pragma once
// What the host shows and what its user-interface registries hold: model
// panels and their render overrides, menus built by scripts, the swatch
// renderers, Viewport 2.0's draw and render overrides and shader paths, the
// renderers registered with the render globals, and MEL callback hooks.
// For tests and the host program; main thread only. Session::reset empties
// all of it.

#include <string>
#include <vector>

#include <maya/MTypes.h>

namespace mayahost {

// Model panels, in creation order. A new panel draws with the host's own
// renderer (no override). Adding a name that exists does nothing.
OPENMAYA_EXPORT void addModelPanel(const std::string& name);
OPENMAYA_EXPORT void removeModelPanel(const std::string& name);
OPENMAYA_EXPORT std::vector<std::string> modelPanels();
// "" for the host's own drawing or an unknown panel.
OPENMAYA_EXPORT std::string panelRenderOverride(const std::string& panel);
OPENMAYA_EXPORT bool setPanelRenderOverride(const std::string& panel, const std::string& overrideName);

// Menus and menu items made by the menu and menuItem commands, and windows
// with their layouts and controls (window, columnLayout, text, progressBar).
struct UiElement {
  std::string name;
  std::string kind;    // "menu", "menuItem", "window", "columnLayout", "text" or "progressBar"
  std::string parent;  // a menu's window, an item's menu, a control's window or layout
  std::string label;   // a window's title, a text's label
  std::string command;
  bool divider = false;
  bool visible = true;
  bool shown = false;  // a window after showWindow
  int width = 0;
  int height = 0;
  // Progress bars.
  int progress = 0;
  int minValue = 0;
  int maxValue = 100;
  std::string annotation;
  std::string status;
  bool inProgress = false;  // the main bar between -beginProgress and -endProgress
  bool interruptable = false;
};
OPENMAYA_EXPORT std::vector<UiElement> uiElements();
OPENMAYA_EXPORT bool uiElementExists(const std::string& name);
// The items of a menu, in order.
OPENMAYA_EXPORT std::vector<UiElement> menuItems(const std::string& menu);

// The first element of that name (of that kind when given); false when none.
OPENMAYA_EXPORT bool findUiElement(const std::string& name, UiElement* out, const std::string& kind = std::string());
// The folders that launch -dir was asked to open, in order; nothing is
// started.
OPENMAYA_EXPORT std::vector<std::string> launchedFolders();

// Swatch renderers by name, in registration order.
OPENMAYA_EXPORT std::vector<std::string> swatchRenderers();

// Draw overrides: kind "geometry", "surfaceShading" or "shading".
struct DrawOverrideEntry {
  std::string kind;
  std::string classification;
  std::string registrant;
  std::string plugin;  // the plug-in that registered it ("" when unknown)
};
OPENMAYA_EXPORT std::vector<DrawOverrideEntry> drawOverrides();

// Render overrides registered with Viewport 2.0, by name, and the effect
// search path of its shader manager.
OPENMAYA_EXPORT std::vector<std::string> renderOverrides();
OPENMAYA_EXPORT std::vector<std::string> shaderPaths();

// Renderers of the render globals (the renderer command).
struct RenderGlobalsRenderer {
  std::string name;
  std::string uiName;
  std::string renderProcedure;
  std::string commandRenderProcedure;
  std::string batchRenderProcedure;
  std::vector<std::string> globalsNodes;
};
OPENMAYA_EXPORT std::vector<RenderGlobalsRenderer> renderGlobalsRenderers();

// MEL procedures added to a hook with callbacks -addCallback, in order.
struct MelHookCallback {
  std::string procedure;
  std::string owner;
};
OPENMAYA_EXPORT std::vector<MelHookCallback> hookCallbacks(const std::string& hook);

}  // namespace mayahost
