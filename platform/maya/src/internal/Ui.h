#pragma once
// The state behind mayahost/Ui.h: model panels, menus, swatch renderers,
// Viewport 2.0's registries and the render globals' renderers. Internal to
// the host library.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <mayahost/RenderView.h>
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
  // Viewport 2.0's state of the panel (mayahost/ModelPanels.h).
  int width = 640;
  int height = 480;
  int displayStyle = 2;  // M3dView::kGouraudShaded
  std::string renderer = "vp2Renderer";
  int imageWidth = 0;
  int imageHeight = 0;
  std::vector<float> image;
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
  // The panel with the keyboard focus (setFocus); getPanel -withFocus.
  std::string focusedPanel;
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
  // The host's own main window and its progress bar (not among the
  // elements that plug-ins and scripts make).
  bool mainWindow = false;
  UiElement mainProgressBar;
  // Where a new control goes: the last window or layout made.
  std::string currentParent;
  // Folders that launch -dir was asked to open (nothing is started).
  std::vector<std::string> launchedFolders;
  // The Render View, and the region the user marked in it.
  RenderViewState renderView;
  bool regionMarked = false;
  unsigned int region[4] = {0, 0, 0, 0};  // left, right, bottom, top
  // The Esc key: pressed and not yet consumed by the end of the progress or
  // computation it interrupted. Tests press it, or script it to be pressed
  // at the nth interrupt query.
  bool escapePressed = false;
  bool escapeHeld = false;
  int escapeAtQuery = -1;
  int interruptQueries = 0;
  // The MEL commands that plug-ins ran through MGlobal::executeCommand, in
  // order (mayahost/Testing.h): the latest few thousand.
  std::vector<std::string> commandJournal;
  // MComputation: the running one (begin without end), interruptable or not.
  bool computing = false;
  bool computationInterruptable = false;
  // Playback and scrubbing (MAnimControl), and the panel whose frame is
  // being drawn with its target size ("" outside a frame).
  bool playing = false;
  bool scrubbing = false;
  std::string drawingPanel;
  unsigned drawingWidth = 0;
  unsigned drawingHeight = 0;
};

// Counts one query of the interrupt state (the main progress bar's
// -isCancelled, MComputation::isInterruptRequested) and presses Esc when
// the script says so; answers whether Esc is pressed.
bool queryInterrupt();

UiState& ui();
void resetUi();

// The plug-in making a registration: the one being loaded or unloaded, else
// the loaded module whose code holds the address ("" when none).
std::string registeringPlugin(Host& h, const void* address);

// After a plug-in's unload or failed load: its swatch renderers, draw
// overrides and render overrides still registered are removed and named
// through leak ("swatch renderer N", "draw override C R", "render override N").
void removeUiLeftovers(Host& h, const std::string& plugin, const std::function<void(const std::string&)>& leak);

// The element of that name (null when none), the first of that kind when
// kind is given (the main progress bar among them); and removing an element
// with everything below it.
UiElement* findUiElement(const std::string& name, const std::string& kind = std::string());
// Removes the element and everything below it: a menu's items, a window's
// layouts and controls (whose parent is the full path of what holds them,
// "window|layout").
void removeUiElement(const UiElement* element);
// The element's full path: its parent's path, "|" and its name (the name
// alone at the top).
std::string uiElementPath(const UiElement& element);

// The host's main window and its progress bar, which $gMainProgressBar
// names; made when the session turns interactive.
inline constexpr const char* kMainWindowName = "MayaWindow";
inline constexpr const char* kMainProgressBarName = "MainHelpLineProgressBar";
void ensureMainWindow(Host& h);

// Panel changes that fire the panel's UI callbacks (PanelFrames.cpp): the
// override, the renderer and the camera (a transform or shape name); each
// does nothing (false) for a panel that does not exist and fires only on
// a change. firePanelDestroyed runs the view-destroyed callbacks.
bool changePanelOverride(const std::string& panel, const std::string& overrideName);
bool changePanelRenderer(const std::string& panel, const std::string& renderer);
bool changePanelCamera(const std::string& panel, const std::string& camera);
void firePanelDestroyed(const std::string& panel);
// Counts a scheduled refresh of the panel (thread-safe).
void noteScheduledRefresh(const std::string& panel);
void resetScheduledRefreshes();

// menu, menuItem, deleteUI, modelEditor, getPanel, setFocus, renderer, callbacks,
// getClassification.
void registerUiCommands(Host& h);
// window, columnLayout, text, showWindow, progressBar, refresh, launch and
// renderWindowEditor.
void registerWindowCommands(Host& h);

}  // namespace detail
}  // namespace mayahost
