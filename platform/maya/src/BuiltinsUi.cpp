// Built-in commands on the user interface: menu, menuItem, deleteUI,
// modelEditor, getPanel, setFocus, renderer, callbacks and getClassification. The
// host draws nothing: menus are recorded (mayahost/Ui.h), and like the
// host's, the menu commands are not available in batch mode.
#include <algorithm>

#include "internal/Builtins.h"
#include "internal/Graph.h"
#include "internal/Ui.h"

namespace mayahost {
namespace detail {

namespace {

// Called first by menuCmd, menuItemCmd and deleteUI, before they read or change any record. The
// panel, renderer, callback and classification commands below don't call it, so they also run in
// batch mode.
void requireInterface(Host& h, const Args& a) {
  if (h.mode == MGlobal::kBatch) fail(a.command() + ": This command is not available in batch mode.");
}

// The objects a command acts on. In a query a flag's argument may be the
// object itself ("menu -q -label marloxMenu"): the query form takes none.
std::vector<std::string> targets(const Args& a) {
  // Positional names win. Outside a query an empty list goes back as it is, and the caller reports
  // the missing object.
  auto names = a.positionalStrings();
  if (!names.empty() || !a.has("query")) return names;
  // The first flag in this order that carries a value supplies the object. These flags are
  // registered with one argument, so in "renderer -q -rendererUIName marlox" the parser takes
  // marlox as the flag's value and leaves no positional name.
  for (const char* flag : {"label", "parent", "command", "rendererOverrideName", "rendererUIName",
                           "renderProcedure", "commandRenderProcedure", "batchRenderProcedure", "addGlobalsNode"}) {
    const auto& v = a.values(flag);
    if (!v.empty()) return {v[0].asString()};
  }
  return names;
}

// A menu or menu item of that name (windows and their controls keep names
// of their own).
UiElement* element(const std::string& name) {
  // The result points into ui().elements. Look it up again after elements are added or erased,
  // because erasing shifts the entries and the pointer may then name another one.
  for (auto& e : ui().elements)
    if (e.name == name && (e.kind == "menu" || e.kind == "menuItem")) return &e;
  return nullptr;
}

// Gives the name for a new menu or item. A requested name fails when a menu or an item already has
// it, since element() searches both kinds.
std::string newElementName(const Args& a, const char* stem, int& counter) {
  auto names = a.positionalStrings();
  if (!names.empty()) {
    if (element(names[0])) fail("Object's name '" + names[0] + "' is not unique.");
    return names[0];
  }
  std::string name;
  // The counter is raised before use and not wound back: from 0 the first try is "menu1", and if a
  // script has already taken that name the next is "menu2".
  do {
    name = stem + std::to_string(++counter);
  } while (element(name));
  return name;
}

// Hands back a name that element() has just found, so callers can dereference
// element(existingName(a)) without a null check.
std::string existingName(const Args& a) {
  auto names = targets(a);
  if (names.empty()) fail(a.command() + ": No object given.");
  if (!element(names[0])) fail("Object '" + names[0] + "' not found.");
  return names[0];
}

mel::Value menuCmd(Host& h, Args& a) {
  requireInterface(h, a);
  // Answered before existingName(), which fails on an unknown name; here a missing name or a menu
  // item of that name simply gives 0.
  if (a.has("exists")) {
    auto names = a.positionalStrings();
    const UiElement* e = names.empty() ? nullptr : element(names[0]);
    return mel::Value::fromInt(e && e->kind == "menu" ? 1 : 0);
  }
  // One value is returned per query: the first flag tested that is present decides, so -label wins
  // over -parent.
  if (a.has("query")) {
    UiElement* e = element(existingName(a));
    if (a.has("label")) return mel::Value::fromString(e->label);
    if (a.has("parent")) return mel::Value::fromString(e->parent);
    if (a.has("itemArray")) {
      std::vector<std::string> items;
      for (const auto& i : menuItems(e->name)) items.push_back(i.name);
      return strings(items);
    }
    fail("menu: Nothing to query.");
  }
  if (a.has("edit")) {
    UiElement* e = element(existingName(a));
    if (a.has("label")) e->label = a.str("label");
    if (a.has("deleteAllItems")) {
      auto& elements = ui().elements;
      // remove_if moves entries while the predicate runs, so the predicate compares with a copy of
      // the name and does not read it through e.
      const std::string menu = e->name;
      elements.erase(std::remove_if(elements.begin(), elements.end(),
                                    [&](const UiElement& x) { return x.kind == "menuItem" && x.parent == menu; }),
                     elements.end());
    }
    // The name is worked out again from the arguments, because after the erase above e may no
    // longer point at this menu.
    return mel::Value::fromString(existingName(a));
  }
  UiElement e;
  e.kind = "menu";
  e.name = newElementName(a, "menu", ui().menuCounter);
  e.label = a.has("label") ? a.str("label") : e.name;
  e.parent = a.str("parent");
  ui().elements.push_back(e);
  // Later menuItem calls without -parent go into this menu. Only creating a menu sets this;
  // editing one leaves it alone.
  ui().currentMenu = e.name;
  return mel::Value::fromString(e.name);
}

mel::Value menuItemCmd(Host& h, Args& a) {
  requireInterface(h, a);
  if (a.has("exists")) {
    auto names = a.positionalStrings();
    const UiElement* e = names.empty() ? nullptr : element(names[0]);
    return mel::Value::fromInt(e && e->kind == "menuItem" ? 1 : 0);
  }
  if (a.has("query")) {
    UiElement* e = element(existingName(a));
    if (a.has("label")) return mel::Value::fromString(e->label);
    if (a.has("command")) return mel::Value::fromString(e->command);
    if (a.has("parent")) return mel::Value::fromString(e->parent);
    fail("menuItem: Nothing to query.");
  }
  if (a.has("edit")) {
    UiElement* e = element(existingName(a));
    if (a.has("label")) e->label = a.str("label");
    if (a.has("command")) e->command = a.str("command");
    return mel::Value::fromString(e->name);
  }
  UiElement e;
  e.kind = "menuItem";
  e.parent = a.has("parent") ? a.str("parent") : ui().currentMenu;
  // The parent is checked before a name is generated, so a failed call uses up no item number. A
  // parent that is itself a menu item is refused too, so items sit directly below a menu.
  const UiElement* parent = element(e.parent);
  if (!parent || parent->kind != "menu") fail("menuItem: No menu to add the item to.");
  // Items count separately from menus: the first unnamed menu is "menu1" and the first unnamed
  // item "menuItem1", if those names are free.
  e.name = newElementName(a, "menuItem", ui().menuItemCounter);
  e.label = a.str("label");
  e.command = a.str("command");
  e.divider = a.flagBool("divider", false);
  ui().elements.push_back(e);
  return mel::Value::fromString(e.name);
}

mel::Value deleteUI(Host& h, Args& a) {
  requireInterface(h, a);
  auto names = a.positionalStrings();
  if (names.empty()) fail("deleteUI: No object given.");
  // Names are handled one by one, each looked up afresh after the previous removal. If the second
  // of two names is unknown, the first is already gone when the command fails.
  for (const auto& name : names) {
    // By the flag's kind; without one a window first, then a menu, then any
    // other control of the name.
    const UiElement* e = nullptr;
    // element() finds both kinds, so the kind checks further down tell them apart: -menu with an
    // item's name reports "is not a menu" rather than "not found".
    if (a.has("menu") || a.has("menuItem")) {
      e = element(name);
    } else if (a.has("window")) {
      e = findUiElement(name, "window");
    } else {
      if (!a.has("control")) e = findUiElement(name, "window");
      if (!e && !a.has("control")) e = element(name);
      // The !e test keeps a window or menu found above, and otherwise the first control that
      // matches. With -control both earlier lookups are skipped, so only this loop can find
      // something.
      for (const auto& c : ui().elements)
        if (!e && c.name == name && c.kind != "window" && c.kind != "menu" && c.kind != "menuItem") e = &c;
    }
    if (!e) fail("Object '" + name + "' not found.");
    if (a.has("menu") && e->kind != "menu") fail("deleteUI: '" + name + "' is not a menu.");
    if (a.has("menuItem") && e->kind != "menuItem") fail("deleteUI: '" + name + "' is not a menu item.");
    if (a.has("window") && e->kind != "window") fail("deleteUI: '" + name + "' is not a window.");
    removeUiElement(e);
  }
  return mel::Value();
}

// The returned reference is into ui().panels. There is no return after the last fail(), so this
// depends on fail() not returning. Through targets(), "modelEditor -q -rendererOverrideName
// modelPanel4" finds its panel although the name was parsed as the flag's value.
PanelRec& panel(const Args& a) {
  auto names = targets(a);
  if (names.empty()) fail(a.command() + ": No panel given.");
  for (auto& p : ui().panels)
    if (p.name == names[0]) return p;
  fail("Object '" + names[0] + "' not found.");
}

mel::Value modelEditor(Host&, Args& a) {
  // Must come before panel(), which fails for an unknown panel; here an unknown or absent name
  // gives 0.
  if (a.has("exists")) {
    auto names = a.positionalStrings();
    bool found = false;
    for (const auto& p : ui().panels) found = found || (!names.empty() && p.name == names[0]);
    return mel::Value::fromInt(found ? 1 : 0);
  }
  PanelRec& p = panel(a);
  if (a.has("query")) {
    if (a.has("rendererOverrideName")) return mel::Value::fromString(p.renderOverride);
    if (a.has("rendererName")) return mel::Value::fromString(p.renderer);
    fail("modelEditor: Nothing to query.");
  }
  // Copied so that the two change calls and the result don't depend on p after the panel's state
  // has been altered. With both flags the renderer changes before the override.
  const std::string name = p.name;
  if (a.has("rendererName")) changePanelRenderer(name, a.str("rendererName"));
  if (a.has("rendererOverrideName")) changePanelOverride(name, a.str("rendererOverrideName"));
  return mel::Value::fromString(name);
}

// The panel with the keyboard focus: the one last given it with setFocus
// while it exists, else the first model panel ("" when there is none).
std::string panelWithFocus() {
  const UiState& s = ui();
  // setFocus also stores names of controls here. Such a name matches no panel, so the first panel
  // is the answer then as well.
  for (const auto& p : s.panels)
    if (p.name == s.focusedPanel) return p.name;
  return s.panels.empty() ? std::string() : s.panels.front().name;
}

// setFocus name: gives a model panel or a control the keyboard focus.
mel::Value setFocus(Host&, Args& a) {
  auto names = a.positionalStrings();
  if (names.empty()) fail("setFocus: No panel or control given.");
  // The name must belong to a recorded element or a panel; an unknown one fails before the
  // previous focus is overwritten.
  bool known = uiElementExists(names[0]);
  for (const auto& p : ui().panels) known = known || p.name == names[0];
  if (!known) fail("setFocus: Object '" + names[0] + "' not found.");
  ui().focusedPanel = names[0];
  return mel::Value();
}

mel::Value getPanel(Host&, Args& a) {
  if (a.has("withFocus")) return mel::Value::fromString(panelWithFocus());
  // Without -type the model panels are listed. Another type gives an empty array, not an error.
  const std::string type = a.has("type") ? a.str("type") : std::string("modelPanel");
  std::vector<std::string> out;
  if (type == "modelPanel")
    for (const auto& p : ui().panels) out.push_back(p.name);
  return strings(out);
}

// The pointer is into ui().renderers and is null for an unknown name; registering or unregistering
// a renderer can invalidate it.
RenderGlobalsRenderer* renderer(const std::string& name) {
  for (auto& r : ui().renderers)
    if (r.name == name) return &r;
  return nullptr;
}

// Without -query or -edit this registers a renderer, or updates the one that already has the name,
// so repeating a registration adds no second entry.
mel::Value rendererCmd(Host&, Args& a) {
  if (a.has("namesOfAvailableRenderers")) {
    std::vector<std::string> names;
    for (const auto& r : ui().renderers) names.push_back(r.name);
    return strings(names);
  }
  auto names = targets(a);
  if (names.empty()) fail("renderer: No renderer given.");
  const std::string& name = names[0];
  if (a.has("exists")) return mel::Value::fromInt(renderer(name) ? 1 : 0);
  if (a.has("unregisterRenderer")) {
    auto& list = ui().renderers;
    // Removing a name that isn't registered changes nothing and raises no error. The erase comes
    // before r is looked up, so no pointer is held across it.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const RenderGlobalsRenderer& r) { return r.name == name; }),
               list.end());
    return mel::Value();
  }
  RenderGlobalsRenderer* r = renderer(name);
  if (a.has("query")) {
    if (!r) fail("renderer: No renderer named " + name + ".");
    if (a.has("rendererUIName")) return mel::Value::fromString(r->uiName);
    if (a.has("renderProcedure")) return mel::Value::fromString(r->renderProcedure);
    if (a.has("commandRenderProcedure")) return mel::Value::fromString(r->commandRenderProcedure);
    if (a.has("batchRenderProcedure")) return mel::Value::fromString(r->batchRenderProcedure);
    if (a.has("addGlobalsNode")) return strings(r->globalsNodes);
    fail("renderer: Nothing to query.");
  }
  // Only -edit insists on an existing renderer. A new one starts with its name as its UI name,
  // which -rendererUIName may then replace.
  if (!r) {
    if (a.has("edit")) fail("renderer: No renderer named " + name + ".");
    ui().renderers.push_back(RenderGlobalsRenderer());
    // Taken after push_back, since growing the list can move its entries.
    r = &ui().renderers.back();
    r->name = name;
    r->uiName = name;
  }
  if (a.has("rendererUIName")) r->uiName = a.str("rendererUIName");
  if (a.has("renderProcedure")) r->renderProcedure = a.str("renderProcedure");
  if (a.has("commandRenderProcedure")) r->commandRenderProcedure = a.str("commandRenderProcedure");
  if (a.has("batchRenderProcedure")) r->batchRenderProcedure = a.str("batchRenderProcedure");
  // Each use of the flag adds one node to those already listed, and repeats are skipped: -agn a
  // -agn b -agn a leaves a, b. An edit therefore extends the list and does not replace it.
  for (const auto& u : a.uses("addGlobalsNode"))
    if (!u.empty() && std::find(r->globalsNodes.begin(), r->globalsNodes.end(), u[0].asString()) == r->globalsNodes.end())
      r->globalsNodes.push_back(u[0].asString());
  return mel::Value();
}

// One action runs per call, the first present in the order add, remove, clear, list, execute.
// Procedure and owner together identify a callback.
mel::Value callbacks(Host& h, Args& a) {
  auto& hooks = ui().hooks;
  const std::string hook = a.str("hook");
  const std::string owner = a.str("owner");
  if (a.has("addCallback")) {
    if (hook.empty()) fail("callbacks: -addCallback needs a -hook.");
    auto& list = hooks[hook];
    const std::string proc = a.str("addCallback");
    bool present = false;
    // The same procedure under two owners is two entries; adding the same pair twice keeps one, in
    // its original position.
    for (const auto& c : list) present = present || (c.procedure == proc && c.owner == owner);
    if (!present) list.push_back({proc, owner});
    return mel::Value();
  }
  if (a.has("removeCallback")) {
    if (hook.empty()) fail("callbacks: -removeCallback needs a -hook.");
    auto& list = hooks[hook];
    const std::string proc = a.str("removeCallback");
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const MelHookCallback& c) { return c.procedure == proc && c.owner == owner; }),
               list.end());
    return mel::Value();
  }
  if (a.has("clearCallbacks")) {
    // An empty hook or owner acts as a wildcard: -owner alone clears that owner's callbacks from
    // every hook, and neither flag clears everything. The hooks stay as keys with shorter lists.
    for (auto& [name, list] : hooks) {
      if (!hook.empty() && name != hook) continue;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](const MelHookCallback& c) { return owner.empty() || c.owner == owner; }),
                 list.end());
    }
    return mel::Value();
  }
  if (a.has("listCallbacks")) {
    std::vector<std::string> out;
    for (const auto& c : hookCallbacks(hook)) out.push_back(c.procedure);
    return strings(out);
  }
  if (a.has("executeCallbacks")) {
    std::vector<std::string> out;
    for (const auto& c : hookCallbacks(hook)) {
      mel::Value result;
      // The first callback that fails ends the command; those after it don't run and the results
      // gathered so far are not returned.
      if (!h.execute(c.procedure, false, &result)) fail("callbacks: The callback " + c.procedure + " failed.");
      // Results are flattened into one array: callbacks returning "a", nothing and {"b", "c"} give
      // a, b, c.
      if (result.isArray()) {
        for (const auto& s : result.asStringArray()) out.push_back(s);
      } else if (!result.isVoid()) {
        out.push_back(result.asString());
      }
    }
    return strings(out);
  }
  fail("callbacks: Nothing to do.");
}

mel::Value getClassification(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (names.empty()) fail("getClassification: No node type given.");
  TypePtr t = findType(h, names[0]);
  // An unknown type and a type without a classification both give an empty array, so the caller
  // can't tell them apart.
  if (!t || t->classification.empty()) return strings({});
  return strings({t->classification});
}

}  // namespace

// The number in each flag entry is how many arguments the flag takes, and targets() depends on it
// for queries. The lambdas hold h by reference, so the host must outlive the commands registered
// on it.
void registerUiCommands(Host& h) {
  addBuiltin(h, "menu",
             {{"l", "label", 1}, {"p", "parent", 1}, {"to", "tearOff", 1}, {"aob", "allowOptionBoxes", 1},
              {"ex", "exists", 0}, {"q", "query", 0}, {"e", "edit", 0}, {"ia", "itemArray", 0},
              {"dai", "deleteAllItems", 0}},
             [&h](Args& a) { return menuCmd(h, a); });
  addBuiltin(h, "menuItem",
             {{"l", "label", 1}, {"c", "command", 1}, {"p", "parent", 1}, {"d", "divider", 1},
              {"ann", "annotation", 1}, {"ex", "exists", 0}, {"q", "query", 0}, {"e", "edit", 0}},
             [&h](Args& a) { return menuItemCmd(h, a); });
  addBuiltin(h, "deleteUI", {{"m", "menu", 0}, {"mi", "menuItem", 0}, {"wnd", "window", 0}, {"ctl", "control", 0}}, [&h](Args& a) { return deleteUI(h, a); });
  addBuiltin(h, "modelEditor",
             {{"q", "query", 0}, {"e", "edit", 0}, {"ex", "exists", 0}, {"rom", "rendererOverrideName", 1},
              {"rnm", "rendererName", 1}},
             [&h](Args& a) { return modelEditor(h, a); });
  addBuiltin(h, "getPanel", {{"typ", "type", 1}, {"wf", "withFocus", 0}}, [&h](Args& a) { return getPanel(h, a); });
  addBuiltin(h, "setFocus", {}, [&h](Args& a) { return setFocus(h, a); });
  addBuiltin(h, "renderer",
             {{"rui", "rendererUIName", 1}, {"rp", "renderProcedure", 1}, {"crp", "commandRenderProcedure", 1},
              {"brp", "batchRenderProcedure", 1}, {"agn", "addGlobalsNode", 1}, {"ex", "exists", 0},
              {"ava", "namesOfAvailableRenderers", 0}, {"unr", "unregisterRenderer", 0}, {"q", "query", 0},
              {"e", "edit", 0}},
             [&h](Args& a) { return rendererCmd(h, a); });
  addBuiltin(h, "callbacks",
             {{"ac", "addCallback", 1}, {"rc", "removeCallback", 1}, {"h", "hook", 1}, {"o", "owner", 1},
              {"cc", "clearCallbacks", 0}, {"lc", "listCallbacks", 0}, {"ec", "executeCallbacks", 0}},
             [&h](Args& a) { return callbacks(h, a); });
  addBuiltin(h, "getClassification", {}, [&h](Args& a) { return getClassification(h, a); });
}

}  // namespace detail
}  // namespace mayahost
