// Built-in commands on windows and their controls: window, columnLayout,
// text, showWindow, progressBar, refresh, launch and renderWindowEditor.
// Nothing is drawn: windows, layouts and controls are recorded
// (mayahost/Ui.h). A layout goes into the last window or layout made, a
// control into the last layout; like the host's, these commands are not
// available in batch mode (refresh, launch and saving the Render View are).
//
// The main progress bar ($gMainProgressBar) is the one that renders show
// their progress in: -beginProgress starts it, -endProgress ends it, and
// while it runs interruptable its -isCancelled answers whether Esc was
// pressed. Ending it consumes the Esc.
#include <string>

#include <mayahost/RenderView.h>

#include "internal/Builtins.h"
#include "internal/Ui.h"

namespace mayahost {
namespace detail {

namespace {

void requireInterface(Host& h, const Args& a) {
  if (h.mode == MGlobal::kBatch) fail(a.command() + ": This command is not available in batch mode.");
}

// The last positional string: the object a command names ("" when none).
// In a query a flag's argument may be the object itself ("progressBar -q
// -progress bar"): the query form takes none.
std::string lastName(const Args& a) {
  auto names = a.positionalStrings();
  if (!names.empty()) return names.back();
  if (!a.has("query")) return std::string();
  for (const char* flag : {"progress", "maxValue", "minValue", "status", "annotation", "visible", "isInterruptable",
                           "title", "label", "height", "width"}) {
    const auto& v = a.values(flag);
    if (!v.empty()) return v[0].asString();
  }
  return std::string();
}

// A new name for an unnamed control ("text1", "progressBar2" ...).
std::string freshName(const std::string& stem) {
  for (int i = 1;; ++i) {
    std::string name = stem + std::to_string(i);
    if (!findUiElement(name)) return name;
  }
}

UiElement& existing(const Args& a, const std::string& kind) {
  const std::string name = lastName(a);
  if (name.empty()) fail(a.command() + ": No object given.");
  UiElement* e = findUiElement(name, kind);
  if (!e) fail("Object '" + name + "' not found.");
  return *e;
}

// A control of that kind under the current parent, named as given or afresh.
UiElement& addControl(const Args& a, const std::string& kind) {
  UiState& s = ui();
  if (s.currentParent.empty()) fail(a.command() + ": No window or layout to put the " + kind + " in.");
  UiElement e;
  e.kind = kind;
  e.name = lastName(a);
  if (e.name.empty()) e.name = freshName(kind);
  e.parent = s.currentParent;
  for (const auto& other : s.elements)
    if (other.parent == e.parent && other.name == e.name)
      fail("Object's name '" + e.name + "' is not unique.");
  s.elements.push_back(e);
  return s.elements.back();
}

mel::Value window(Host& h, Args& a) {
  requireInterface(h, a);
  if (a.has("exists")) return mel::Value::fromInt(findUiElement(lastName(a), "window") ? 1 : 0);
  if (a.has("query")) {
    UiElement& w = existing(a, "window");
    if (a.has("title")) return mel::Value::fromString(w.label);
    if (a.has("height")) return mel::Value::fromInt(w.height);
    if (a.has("width")) return mel::Value::fromInt(w.width);
    if (a.has("visible")) return mel::Value::fromInt(w.shown ? 1 : 0);
    fail("window: Nothing to query.");
  }
  UiElement* w = nullptr;
  if (a.has("edit")) {
    w = &existing(a, "window");
  } else {
    UiElement e;
    e.kind = "window";
    e.name = lastName(a);
    if (e.name.empty()) e.name = freshName("window");
    if (findUiElement(e.name, "window")) fail("Object's name '" + e.name + "' is not unique.");
    e.label = e.name;
    ui().elements.push_back(e);
    w = &ui().elements.back();
    ui().currentParent = w->name;
  }
  if (a.has("title")) w->label = a.str("title");
  if (a.has("widthHeight")) {
    w->width = a.integer("widthHeight", 0);
    w->height = a.integer("widthHeight", 1);
  }
  if (a.has("width")) w->width = a.integer("width");
  if (a.has("height")) w->height = a.integer("height");
  if (a.has("visible")) w->shown = a.flagBool("visible", true);
  return mel::Value::fromString(w->name);
}

mel::Value columnLayout(Host& h, Args& a) {
  requireInterface(h, a);
  if (a.has("exists")) return mel::Value::fromInt(findUiElement(lastName(a), "columnLayout") ? 1 : 0);
  if (a.has("edit") || a.has("query")) return mel::Value::fromString(existing(a, "columnLayout").name);
  UiElement& layout = addControl(a, "columnLayout");
  const std::string path = uiElementPath(layout);
  ui().currentParent = path;
  return mel::Value::fromString(path);
}

mel::Value text(Host& h, Args& a) {
  requireInterface(h, a);
  if (a.has("exists")) return mel::Value::fromInt(findUiElement(lastName(a), "text") ? 1 : 0);
  if (a.has("query")) {
    UiElement& t = existing(a, "text");
    if (a.has("label")) return mel::Value::fromString(t.label);
    fail("text: Nothing to query.");
  }
  UiElement& t = a.has("edit") ? existing(a, "text") : addControl(a, "text");
  if (a.has("label")) t.label = a.str("label");
  if (a.has("height")) t.height = a.integer("height");
  if (a.has("width")) t.width = a.integer("width");
  if (a.has("visible")) t.visible = a.flagBool("visible", true);
  return mel::Value::fromString(t.name);
}

mel::Value showWindow(Host& h, Args& a) {
  requireInterface(h, a);
  std::string name = lastName(a);
  UiElement* w = nullptr;
  if (name.empty()) {
    for (auto& e : ui().elements)
      if (e.kind == "window") w = &e;
  } else {
    w = findUiElement(name, "window");
  }
  if (!w) fail("showWindow: Object '" + name + "' not found.");
  w->shown = true;
  return mel::Value();
}

mel::Value progressBar(Host& h, Args& a) {
  requireInterface(h, a);
  const std::string name = lastName(a);
  if (a.has("exists")) return mel::Value::fromInt(findUiElement(name, "progressBar") ? 1 : 0);
  if (a.has("query")) {
    UiElement& bar = existing(a, "progressBar");
    if (a.has("isCancelled")) {
      // Every query counts (a scripted Esc may come with it); only a
      // running interruptable bar reports the key.
      const bool escape = queryInterrupt();
      return mel::Value::fromInt(escape && bar.inProgress && bar.interruptable ? 1 : 0);
    }
    if (a.has("progress")) return mel::Value::fromInt(bar.progress);
    if (a.has("maxValue")) return mel::Value::fromInt(bar.maxValue);
    if (a.has("minValue")) return mel::Value::fromInt(bar.minValue);
    if (a.has("status")) return mel::Value::fromString(bar.status);
    if (a.has("annotation")) return mel::Value::fromString(bar.annotation);
    if (a.has("visible")) return mel::Value::fromInt(bar.visible ? 1 : 0);
    if (a.has("isInterruptable")) return mel::Value::fromInt(bar.interruptable ? 1 : 0);
    fail("progressBar: Nothing to query.");
  }
  UiElement& bar = a.has("edit") ? existing(a, "progressBar") : addControl(a, "progressBar");
  if (a.has("maxValue")) bar.maxValue = a.integer("maxValue");
  if (a.has("minValue")) bar.minValue = a.integer("minValue");
  if (a.has("annotation")) bar.annotation = a.str("annotation");
  if (a.has("status")) bar.status = a.str("status");
  if (a.has("visible")) bar.visible = a.flagBool("visible", true);
  if (a.has("isInterruptable")) bar.interruptable = a.flagBool("isInterruptable", true);
  if (a.has("beginProgress")) {
    bar.inProgress = true;
    bar.progress = bar.minValue;
  }
  if (a.has("progress")) bar.progress = std::max(bar.minValue, std::min(bar.maxValue, a.integer("progress")));
  if (a.has("step")) bar.progress = std::max(bar.minValue, std::min(bar.maxValue, bar.progress + a.integer("step")));
  if (a.has("endProgress")) {
    bar.inProgress = false;
    bar.progress = bar.minValue;
    if (bar.name == kMainProgressBarName) ui().escapePressed = false;
  }
  return mel::Value::fromString(bar.name);
}

mel::Value launch(Host&, Args& a) {
  // Nothing is started: the host would hand the folder to the system's
  // file browser.
  if (!a.has("dir")) fail("launch: Only -dir is known here.");
  ui().launchedFolders.push_back(a.str("dir"));
  return mel::Value();
}

mel::Value renderWindowEditor(Host&, Args& a) {
  const std::string name = lastName(a);
  if (name != "renderView") fail("renderWindowEditor: Object '" + name + "' not found.");
  if (a.has("exists")) return mel::Value::fromInt(1);
  if (a.has("writeImage")) {
    std::string error;
    if (!saveRenderViewImage(a.str("writeImage"), &error)) fail("renderWindowEditor: " + error);
    return mel::Value::fromString(name);
  }
  return mel::Value::fromString(name);
}

}  // namespace

void registerWindowCommands(Host& h) {
  addBuiltin(h, "window",
             {{"t", "title", 1}, {"wh", "widthHeight", 2}, {"tlc", "topLeftCorner", 2}, {"w", "width", 1},
              {"h", "height", 1}, {"vis", "visible", 1}, {"ex", "exists", 0}, {"q", "query", 0}, {"e", "edit", 0}},
             [&h](Args& a) { return window(h, a); });
  addBuiltin(h, "columnLayout",
             {{"adj", "adjustableColumn", 1}, {"p", "parent", 1}, {"ex", "exists", 0}, {"q", "query", 0},
              {"e", "edit", 0}},
             [&h](Args& a) { return columnLayout(h, a); });
  addBuiltin(h, "text",
             {{"l", "label", 1}, {"al", "align", 1}, {"fn", "font", 1}, {"bgc", "backgroundColor", 3},
              {"h", "height", 1}, {"w", "width", 1}, {"vis", "visible", 1}, {"ex", "exists", 0}, {"q", "query", 0},
              {"e", "edit", 0}},
             [&h](Args& a) { return text(h, a); });
  addBuiltin(h, "showWindow", {}, [&h](Args& a) { return showWindow(h, a); });
  addBuiltin(h, "progressBar",
             {{"pr", "progress", 1}, {"ann", "annotation", 1}, {"max", "maxValue", 1}, {"min", "minValue", 1},
              {"vis", "visible", 1}, {"bp", "beginProgress", 0}, {"ep", "endProgress", 0},
              {"ii", "isInterruptable", 1}, {"ic", "isCancelled", 0}, {"st", "status", 1}, {"s", "step", 1},
              {"ex", "exists", 0}, {"q", "query", 0}, {"e", "edit", 0}},
             [&h](Args& a) { return progressBar(h, a); });
  addBuiltin(h, "refresh", {{"f", "force", 0}, {"cv", "currentView", 0}, {"su", "suspend", 1}},
             [](Args&) { return mel::Value(); });
  addBuiltin(h, "launch", {{"dir", "dir", 1}}, [&h](Args& a) { return launch(h, a); });
  addBuiltin(h, "renderWindowEditor", {{"wi", "writeImage", 1}, {"ex", "exists", 0}, {"e", "edit", 0}},
             [&h](Args& a) { return renderWindowEditor(h, a); });
}

}  // namespace detail
}  // namespace mayahost
