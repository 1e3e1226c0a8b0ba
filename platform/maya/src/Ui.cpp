// The host's user-interface state and its registries (mayahost/Ui.h).
#include "internal/Ui.h"

#include <dlfcn.h>

#include <algorithm>

#include "internal/Plugins.h"
#include "internal/Viewport.h"
#include "python/QtPanels.h"

namespace mayahost {
namespace detail {

// Holds the host's user-interface state in a single UiState and offers lookups, registrations and
// clean-up over it. Code in the detail namespace works on the live records, while the public
// functions after it mostly return copies, so their callers are unaffected by later changes.
// Elements form a tree through parent paths joined with "|", and removing one takes its
// descendants along. When a plug-in goes, removeUiLeftovers reports and drops the renderers and
// overrides still registered under its name. Nothing here takes a lock.
UiState& ui() {
  // Never destroyed, like the host: plug-ins may still deregister at exit.
  static UiState* state = new UiState();
  return *state;
}

// The state is replaced in place, so references to the UiState stay valid, but pointers to
// elements obtained earlier do not.
void resetUi() {
  ui() = UiState();
  resetScheduledRefreshes();
  python::qtPanelsReset();
}

// An empty kind matches any kind. The result points into the live state, so adding or removing
// elements can invalidate it. The main progress bar is kept outside the element list and is tried
// last.
UiElement* findUiElement(const std::string& name, const std::string& kind) {
  UiState& s = ui();
  for (auto& e : s.elements)
    if (e.name == name && (kind.empty() || e.kind == kind)) return &e;
  if (s.mainWindow && name == s.mainProgressBar.name && (kind.empty() || kind == "progressBar"))
    return &s.mainProgressBar;
  return nullptr;
}

std::string uiElementPath(const UiElement& element) {
  return element.parent.empty() ? element.name : element.parent + "|" + element.name;
}

void removeUiElement(const UiElement* element) {
  if (!element) return;
  UiState& s = ui();
  const std::string name = element->name;
  const std::string path = uiElementPath(*element);
  const bool menu = element->kind == "menu";
  // Menu items may name their menu by its bare name instead of its path, so they are matched
  // separately. The "|" in the prefix test keeps siblings apart: removing "win" takes children of
  // "win|col" but not those of "window2".
  auto below = [&](const UiElement& e) {
    if (menu && e.kind == "menuItem" && e.parent == name) return true;
    return e.parent == path || e.parent.compare(0, path.size() + 1, path + "|") == 0;
  };
  const bool parentGoes = s.currentParent == path || s.currentParent.compare(0, path.size() + 1, path + "|") == 0;
  std::vector<UiElement> kept;
  // The element itself is recognised by address, so another one with the same name under a
  // different parent stays.
  for (const UiElement& e : s.elements)
    if (&e != element && !below(e)) kept.push_back(e);
  s.elements.swap(kept);
  if (s.currentMenu == name && menu) s.currentMenu.clear();
  // Left alone, the current parent would still name an element that has just been removed.
  if (parentGoes) s.currentParent.clear();
}

// Counts each query so that an Escape press can be scheduled. With escapeAtQuery at 3, the first
// two queries report nothing and the third sets escapePressed; the -1 then disarms the schedule.
// The press is not cleared here, so later queries keep returning true until something else resets
// it.
bool queryInterrupt() {
  UiState& s = ui();
  ++s.interruptQueries;
  if (s.escapeAtQuery > 0 && s.interruptQueries >= s.escapeAtQuery) {
    s.escapePressed = true;
    s.escapeAtQuery = -1;
  }
  return s.escapePressed || s.escapeHeld;
}

void ensureMainWindow(Host& h) {
  UiState& s = ui();
  if (!s.mainWindow) {
    s.mainWindow = true;
    s.mainProgressBar = UiElement();
    s.mainProgressBar.name = kMainProgressBarName;
    s.mainProgressBar.kind = "progressBar";
    s.mainProgressBar.parent = kMainWindowName;
  }
  // Set on every call, not just the first, so an interpreter that appears after the window was
  // made still gets the variable.
  if (h.interp) h.interp->setGlobal("gMainProgressBar", mel::Value::fromString(kMainProgressBarName));
}

// A plug-in being loaded takes precedence, whatever the address. Otherwise the address is traced
// to its shared library, whose path must equal a plug-in's recorded path exactly. An empty string
// means no owner was found.
std::string registeringPlugin(Host& h, const void* address) {
  if (h.loading) return h.loading->name;
  Dl_info info;
  if (!address || !dladdr(address, &info) || !info.dli_fname) return std::string();
  const std::string file = info.dli_fname;
  for (const auto& p : h.plugins)
    if (p->path == file) return p->name;
  return std::string();
}

void removeUiLeftovers(Host&, const std::string& plugin, const std::function<void(const std::string&)>& leak) {
  UiState& s = ui();
  for (auto it = s.swatches.begin(); it != s.swatches.end();) {
    if (it->plugin != plugin) {
      ++it;
      continue;
    }
    leak("swatch renderer " + it->name);
    it = s.swatches.erase(it);
  }
  for (auto it = s.drawOverrides.begin(); it != s.drawOverrides.end();) {
    if (it->entry.plugin != plugin) {
      ++it;
      continue;
    }
    leak("draw override " + it->entry.classification + " " + it->entry.registrant);
    // Live overrides are released while the record still exists, because its creator is what
    // identifies them.
    if (it->entry.kind == "geometry")
      releaseOverridesOf(it->creator);
    else
      releaseShadingOverridesOf(it->creator);
    it = s.drawOverrides.erase(it);
  }
  for (auto it = s.renderOverrides.begin(); it != s.renderOverrides.end();) {
    if (it->plugin != plugin) {
      ++it;
      continue;
    }
    leak("render override " + it->name);
    it = s.renderOverrides.erase(it);
  }
}

}  // namespace detail

using detail::ui;

// A name already listed is ignored, and the Qt side is not told a second time.
void addModelPanel(const std::string& name) {
  auto& panels = ui().panels;
  for (const auto& p : panels)
    if (p.name == name) return;
  detail::PanelRec panel;
  panel.name = name;
  panels.push_back(panel);
  python::qtPanelAdded(name);
}

void removeModelPanel(const std::string& name) {
  // Runs before the record is erased, so callbacks still find the panel in the list.
  detail::firePanelDestroyed(name);
  auto& panels = ui().panels;
  panels.erase(std::remove_if(panels.begin(), panels.end(), [&](const detail::PanelRec& p) { return p.name == name; }),
               panels.end());
  python::qtPanelRemoved(name);
}

std::vector<std::string> modelPanels() {
  std::vector<std::string> out;
  for (const auto& p : ui().panels) out.push_back(p.name);
  return out;
}

// Returns an empty string both for an unknown panel and for one without an override.
std::string panelRenderOverride(const std::string& panel) {
  for (const auto& p : ui().panels)
    if (p.name == panel) return p.renderOverride;
  return std::string();
}

bool setPanelRenderOverride(const std::string& panel, const std::string& overrideName) {
  return detail::changePanelOverride(panel, overrideName);
}

std::vector<UiElement> uiElements() { return ui().elements; }

bool uiElementExists(const std::string& name) {
  for (const auto& e : ui().elements)
    if (e.name == name) return true;
  return false;
}

// When nothing matches, out is left untouched; it may also be null if only existence matters.
bool findUiElement(const std::string& name, UiElement* out, const std::string& kind) {
  const UiElement* e = detail::findUiElement(name, kind);
  if (e && out) *out = *e;
  return e != nullptr;
}

std::vector<std::string> launchedFolders() { return ui().launchedFolders; }

std::vector<UiElement> menuItems(const std::string& menu) {
  std::vector<UiElement> out;
  for (const auto& e : ui().elements)
    if (e.kind == "menuItem" && e.parent == menu) out.push_back(e);
  return out;
}

std::vector<std::string> swatchRenderers() {
  std::vector<std::string> out;
  for (const auto& s : ui().swatches) out.push_back(s.name);
  return out;
}

std::vector<DrawOverrideEntry> drawOverrides() {
  std::vector<DrawOverrideEntry> out;
  for (const auto& d : ui().drawOverrides) out.push_back(d.entry);
  return out;
}

std::vector<std::string> renderOverrides() {
  std::vector<std::string> out;
  for (const auto& r : ui().renderOverrides) out.push_back(r.name);
  return out;
}

std::vector<std::string> shaderPaths() { return ui().shaderPaths; }

std::vector<RenderGlobalsRenderer> renderGlobalsRenderers() { return ui().renderers; }

std::vector<MelHookCallback> hookCallbacks(const std::string& hook) {
  // Uses find and not the subscript operator, so asking about an unknown hook does not add an
  // empty entry.
  auto it = ui().hooks.find(hook);
  return it == ui().hooks.end() ? std::vector<MelHookCallback>() : it->second;
}

}  // namespace mayahost
