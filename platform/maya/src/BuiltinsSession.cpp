// Built-in commands on the session: optionVar, getenv, putenv, confirmDialog,
// progressWindow, loadPlugin, unloadPlugin, pluginInfo, workspace, file, about.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <maya/MFileObject.h>
#include <maya/MPxFileTranslator.h>
#include <maya/MSceneMessage.h>
#include <maya/MTime.h>

#include "internal/Builtins.h"
#include "internal/Graph.h"
#include "internal/Notify.h"
#include "internal/Plugins.h"

namespace fs = std::filesystem;

namespace mayahost {
namespace detail {

namespace {

// ---- optionVar -------------------------------------------------------------------

mel::Value optionVar(Host& h, Args& a) {
  // The steps run in a fixed order, whatever the order of the flags in the script: plain sets,
  // appends, clears, removals, and then at most one answer. A call that both sets and queries a
  // name therefore returns the new value. The changing steps walk a.uses(), so a repeated flag is
  // applied once per use.
  auto& ov = h.optionVars;
  auto nameOf = [](const std::vector<mel::Value>& v) {
    if (v.empty()) fail("optionVar: A variable name is needed.");
    return v[0].asString();
  };
  for (const auto& u : a.uses("intValue")) {
    if (u.size() < 2) fail("optionVar: -intValue needs a name and a value.");
    ov[nameOf(u)] = mel::Value::fromInt(u[1].asInt());
  }
  for (const auto& u : a.uses("floatValue")) {
    if (u.size() < 2) fail("optionVar: -floatValue needs a name and a value.");
    ov[nameOf(u)] = mel::Value::fromFloat(u[1].asFloat());
  }
  for (const auto& u : a.uses("stringValue")) {
    if (u.size() < 2) fail("optionVar: -stringValue needs a name and a value.");
    ov[nameOf(u)] = mel::Value::fromString(u[1].asString());
  }
  for (const auto& u : a.uses("intValueAppend")) {
    if (u.size() < 2) fail("optionVar: -intValueAppend needs a name and a value.");
    // Indexing the map creates a void entry for an unknown name, which is then read as an empty
    // array, so a first append makes a one-element array. An existing value is converted with
    // asIntArray() and stored back as an int array, whatever type it had: appending 5 to {3, 4}
    // gives {3, 4, 5}.
    mel::Value& v = ov[nameOf(u)];
    std::vector<int> arr = v.isVoid() ? std::vector<int>() : v.asIntArray();
    arr.push_back(u[1].asInt());
    v = mel::Value::fromIntArray(arr);
  }
  for (const auto& u : a.uses("floatValueAppend")) {
    if (u.size() < 2) fail("optionVar: -floatValueAppend needs a name and a value.");
    mel::Value& v = ov[nameOf(u)];
    std::vector<double> arr = v.isVoid() ? std::vector<double>() : v.asFloatArray();
    arr.push_back(u[1].asFloat());
    v = mel::Value::fromFloatArray(arr);
  }
  for (const auto& u : a.uses("stringValueAppend")) {
    if (u.size() < 2) fail("optionVar: -stringValueAppend needs a name and a value.");
    mel::Value& v = ov[nameOf(u)];
    std::vector<std::string> arr = v.isVoid() ? std::vector<std::string>() : v.asStringArray();
    arr.push_back(u[1].asString());
    v = mel::Value::fromStringArray(arr);
  }
  for (const auto& u : a.uses("clearArray")) {
    // Clearing keeps the entry, so a later query gives an empty array and not the 0 of a missing
    // name. Int and float arrays keep their type; whatever else is stored, scalars included, turns
    // into an empty string array. An unknown name is not created.
    std::string n = nameOf(u);
    auto it = ov.find(n);
    if (it != ov.end()) {
      switch (it->second.type()) {
        case mel::Type::IntArray: it->second = mel::Value::fromIntArray({}); break;
        case mel::Type::FloatArray: it->second = mel::Value::fromFloatArray({}); break;
        default: it->second = mel::Value::fromStringArray({}); break;
      }
    }
  }
  for (const auto& u : a.uses("remove")) ov.erase(nameOf(u));
  if (a.has("exists")) return mel::Value::fromInt(ov.count(nameOf(a.values("exists"))) ? 1 : 0);
  if (a.has("query")) {
    // A missing variable reads as int 0, so a script has to ask -exists to tell it from a stored
    // 0.
    auto it = ov.find(nameOf(a.values("query")));
    return it == ov.end() ? mel::Value::fromInt(0) : it->second;
  }
  if (a.has("list")) {
    std::vector<std::string> names;
    for (const auto& [n, v] : ov) names.push_back(n);
    return strings(names);
  }
  return mel::Value();
}

// ---- dialogs ----------------------------------------------------------------------

mel::Value confirmDialog(Host& h, Args& a) {
  // The dialog is recorded in h.dialogs and answered at once, without waiting for a user. The
  // answer comes from the first source that has one: the queue of prepared answers, the default
  // button, the dismiss string. With an empty queue and the default button "Yes", the script gets
  // "Yes".
  DialogRecord d;
  d.title = a.str("title");
  d.message = a.str("message");
  for (const auto& u : a.uses("button"))
    if (!u.empty()) d.buttons.push_back(u[0].asString());
  d.defaultButton = a.str("defaultButton");
  d.cancelButton = a.str("cancelButton");
  d.dismissString = a.has("dismissString") ? a.str("dismissString") : "dismiss";
  // One queued answer serves one dialog and is used as it stands, without being compared with the
  // buttons, so the queue must follow the order in which the script asks.
  if (!h.dialogAnswers.empty()) {
    d.answer = h.dialogAnswers.front();
    h.dialogAnswers.pop_front();
  } else if (!d.defaultButton.empty()) {
    d.answer = d.defaultButton;
  } else {
    d.answer = d.dismissString;
  }
  h.dialogs.push_back(d);
  return mel::Value::fromString(d.answer);
}

mel::Value progressWindow(Host& h, Args& a) {
  // p refers to the host's own state, so what one call sets is still there for the next. record()
  // appends a copy of that state to the history at the moment it is called, which is why it comes
  // last in both changing branches.
  ProgressState& p = h.progress;
  auto record = [&]() { h.progressHistory.push_back(p); };
  if (a.has("query")) {
    // Queries come first because most flag names also set a value in the other modes. A cancel is
    // reported just while the window is open, and the first matching flag in this order decides
    // the answer.
    if (a.has("isCancelled")) return mel::Value::fromInt(p.open && p.cancelled ? 1 : 0);
    if (a.has("progress")) return mel::Value::fromInt(p.progress);
    if (a.has("status")) return mel::Value::fromString(p.status);
    if (a.has("title")) return mel::Value::fromString(p.title);
    if (a.has("maxValue")) return mel::Value::fromInt(p.maxValue);
    if (a.has("minValue")) return mel::Value::fromInt(p.minValue);
    if (a.has("isInterruptable")) return mel::Value::fromInt(p.interruptable ? 1 : 0);
    fail("progressWindow: Nothing to query.");
  }
  if (a.has("endProgress")) {
    // Ending is accepted with no window open too. Progress, status, title and limits are left
    // alone, so they can still be queried until the next window resets them.
    p.open = false;
    p.cancelled = false;
    record();
    return mel::Value();
  }
  bool edit = a.has("edit");
  // An edit needs an open window and a creation needs none open, so a script must send
  // -endProgress before it creates again. Creation resets the whole state and the update count, so
  // nothing of an earlier window, such as its cancel, carries over.
  if (edit && !p.open) fail("progressWindow: No progress window is open to edit.");
  if (!edit) {
    if (p.open) fail("progressWindow: A progress window is already open.");
    p = ProgressState();
    p.open = true;
    h.progressUpdates = 0;
  }
  if (a.has("title")) p.title = a.str("title");
  if (a.has("status")) p.status = a.str("status");
  if (a.has("minValue")) p.minValue = a.integer("minValue");
  if (a.has("maxValue")) p.maxValue = a.integer("maxValue");
  if (a.has("isInterruptable")) p.interruptable = a.flagBool("isInterruptable", false);
  bool update = false;
  if (a.has("progress")) {
    p.progress = a.integer("progress");
    update = true;
  }
  if (a.has("step")) {
    p.progress += a.integer("step");
    update = true;
  }
  // The clamp comes after the limits, -progress and -step have all been applied, in that order.
  // With limits 0 and 100, -progress 90 and -step 20 make 110, which is stored as 100.
  p.progress = std::max(p.minValue, std::min(p.maxValue, p.progress));
  // The creating call is not counted, even when it gives a progress. With progressCancelAfter at
  // 3, the third edit that carries -progress or -step cancels an interruptable window; 0 cancels
  // it on creation, and a negative value turns the scripted cancel off.
  if (update && edit) ++h.progressUpdates;
  // The scripted cancel: what a user pressing Esc would do.
  if (p.interruptable && h.progressCancelAfter >= 0 && h.progressUpdates >= h.progressCancelAfter) p.cancelled = true;
  record();
  return mel::Value::fromInt(1);
}

// ---- plug-ins -----------------------------------------------------------------------

mel::Value loadPluginCmd(Host& h, Args& a) {
  // Names are handled from left to right and the first failure ends the command, so the plug-ins
  // before it are already loaded by then. The result holds the names from the plug-in records,
  // which need not be the strings the script passed.
  std::vector<std::string> loaded;
  auto names = a.positionalStrings();
  if (names.empty()) fail("loadPlugin: No plug-in given.");
  for (const auto& n : names) {
    std::string error;
    if (!loadPlugin(h, n, &error)) fail(error);
    if (PluginRec* r = findPlugin(h, n)) loaded.push_back(r->name);
  }
  return strings(loaded);
}

mel::Value unloadPluginCmd(Host& h, Args& a) {
  std::vector<std::string> done;
  auto names = a.positionalStrings();
  if (names.empty()) fail("unloadPlugin: No plug-in given.");
  for (const auto& n : names) {
    std::string error;
    PluginRec* r = findPlugin(h, n);
    // The record's name is copied before the unload, so that r is not needed once the plug-in has
    // gone. Without a record the given string is passed on, and unloadPlugin() decides whether
    // that is an error.
    std::string name = r ? r->name : n;
    if (!unloadPlugin(h, n, a.has("force"), &error)) fail(error);
    done.push_back(name);
  }
  return strings(done);
}

mel::Value pluginInfo(Host& h, Args& a) {
  // This is the one question that needs no plug-in name, so it is answered before the name is
  // demanded.
  if (a.has("listPlugins")) {
    std::vector<std::string> names;
    for (const auto& p : h.plugins) names.push_back(p->name);
    return strings(names);
  }
  auto names = a.positionalStrings();
  if (names.empty()) fail("pluginInfo: No plug-in given.");
  const std::string& name = names[0];
  PluginRec* r = findPlugin(h, name);
  // -loaded, -registered and -path can be answered for a plug-in that has no record, so they stand
  // ahead of the "is not loaded" error. The questions after that error read through r and rely on
  // it being set.
  if (a.has("loaded")) return mel::Value::fromInt(r ? 1 : 0);
  if (a.has("registered")) return mel::Value::fromInt(r || !findPluginFile(h, name).empty() ? 1 : 0);
  if (a.has("path")) {
    if (r) return mel::Value::fromString(r->path);
    // A name with a slash is taken as the path itself; other names are searched for. The result is
    // made absolute and tidied as text, so "/a/b/../c.so" becomes "/a/c.so".
    std::string f = name.find('/') != std::string::npos ? name : findPluginFile(h, name);
    if (f.empty()) fail("Plug-in, \"" + name + "\", was not found on MAYA_PLUG_IN_PATH.");
    return mel::Value::fromString(fs::absolute(f).lexically_normal().string());
  }
  if (!r) fail("Plug-in, \"" + name + "\", is not loaded.");
  if (a.has("version")) return mel::Value::fromString(r->data()->version);
  if (a.has("vendor")) return mel::Value::fromString(r->data()->vendor);
  if (a.has("name")) return mel::Value::fromString(r->name);
  if (a.has("apiVersion")) return mel::Value::fromString(r->data()->apiVersion);
  if (a.has("command")) return strings(r->commands);
  if (a.has("dependNode")) return strings(r->nodeTypes);
  fail("pluginInfo: Nothing to query.");
}

// ---- workspace ----------------------------------------------------------------------

std::string root(Host& h) {
  // The current directory becomes the root on first use and is then stored, so a later change of
  // directory does not move the workspace.
  if (h.workspaceRoot.empty()) h.workspaceRoot = fs::current_path().string();
  return h.workspaceRoot;
}

mel::Value workspace(Host& h, Args& a) {
  // The default rules are filled in before a flag is looked at, so a first call that overrides one
  // rule still leaves the others in place.
  if (h.fileRules.empty())
    h.fileRules = {{"images", "images"},          {"scene", "scenes"},        {"sourceImages", "sourceimages"},
                   {"renderData", "renderData"},  {"mayaAscii", "scenes"},    {"mayaBinary", "scenes"},
                   {"scripts", "scripts"},         {"textures", "textures"},   {"depth", "renderData/depth"},
                   {"iprImages", "renderData/iprImages"}};
  bool query = a.has("query");
  // -rootDirectory moves the root just when it has a value and -query is absent; otherwise it
  // falls through to the reading below. -openWorkspace wins when both are given.
  if (a.has("openWorkspace") || (a.has("rootDirectory") && !query && !a.values("rootDirectory").empty())) {
    std::string r = a.has("openWorkspace") ? a.str("openWorkspace") : a.str("rootDirectory");
    std::error_code ec;
    // Normalising keeps a trailing slash, so "/proj/" is trimmed to "/proj", while the length test
    // keeps a bare "/" from becoming empty. The code below adds its own separator and counts on
    // this trimmed form.
    h.workspaceRoot = fs::absolute(r, ec).lexically_normal().string();
    while (h.workspaceRoot.size() > 1 && h.workspaceRoot.back() == '/') h.workspaceRoot.pop_back();
    return mel::Value::fromString(h.workspaceRoot);
  }
  if (a.has("rootDirectory")) return mel::Value::fromString(root(h) + "/");
  if (a.has("fullName")) return mel::Value::fromString(root(h));
  if (a.has("fileRule")) {
    const auto& v = a.values("fileRule");
    // Two values without -query set a rule. Otherwise the rules are read as alternating key and
    // folder: the single value "depth" gives {"depth", "renderData/depth"}, and no value gives the
    // whole table.
    if (!query && v.size() >= 2) {
      h.fileRules[v[0].asString()] = v[1].asString();
      return mel::Value();
    }
    std::vector<std::string> out;
    for (const auto& [k, val] : h.fileRules) {
      if (v.size() == 1 && v[0].asString() != k) continue;
      out.push_back(k);
      out.push_back(val);
    }
    return strings(out);
  }
  if (a.has("fileRuleEntry")) {
    auto it = h.fileRules.find(a.str("fileRuleEntry"));
    return mel::Value::fromString(it == h.fileRules.end() ? std::string() : it->second);
  }
  if (a.has("expandName")) {
    std::string n = a.str("expandName");
    // An absolute name is returned unchanged. With the root "/proj", "images/a.exr" becomes
    // "/proj/images/a.exr", and an empty name gives the root without a trailing slash.
    if (!n.empty() && n[0] == '/') return mel::Value::fromString(n);
    return mel::Value::fromString(n.empty() ? root(h) : root(h) + "/" + n);
  }
  fail("workspace: Nothing to do.");
}

// ---- currentUnit ------------------------------------------------------------------

struct UnitName {
  // Both names are accepted as input, and -fullName chooses which one a query returns.
  const char* shortName;
  const char* longName;
  int time;  // MTime::Unit for time units
};

const UnitName kLinearUnits[] = {{"mm", "millimeter", 0}, {"cm", "centimeter", 0}, {"m", "meter", 0},
                                 {"km", "kilometer", 0},  {"in", "inch", 0},       {"ft", "foot", 0},
                                 {"yd", "yard", 0},       {"mi", "mile", 0}};
// "min" and "sec" are also time units, so the tables are kept apart and the flag picks the one to
// search.
const UnitName kAngleUnits[] = {{"deg", "degree", 0}, {"rad", "radian", 0}, {"min", "angMinute", 0},
                                {"sec", "angSecond", 0}};
// Several rows share a unit: "film" and "24fps" are both kFilm. A query stops at the first row
// that matches, so the order matters: 24 frames per second is reported as "film". A new alias
// belongs below the name that queries should return.
const UnitName kTimeUnits[] = {{"hour", "hour", MTime::kHours},          {"min", "min", MTime::kMinutes},
                               {"sec", "sec", MTime::kSeconds},          {"millisec", "millisec", MTime::kMilliseconds},
                               {"game", "game", MTime::kGames},          {"film", "film", MTime::kFilm},
                               {"pal", "pal", MTime::kPALFrame},         {"ntsc", "ntsc", MTime::kNTSCFrame},
                               {"show", "show", MTime::kShowScan},       {"palf", "palf", MTime::kPALField},
                               {"ntscf", "ntscf", MTime::kNTSCField},    {"15fps", "15fps", MTime::kGames},
                               {"24fps", "24fps", MTime::kFilm},         {"25fps", "25fps", MTime::kPALFrame},
                               {"30fps", "30fps", MTime::kNTSCFrame},    {"48fps", "48fps", MTime::kShowScan},
                               {"50fps", "50fps", MTime::kPALField},     {"60fps", "60fps", MTime::kNTSCField}};

// The table's length is taken from its type, so one function serves all three tables. Names must
// match exactly, case included. The result points into a static table and so stays valid; null
// means that no row matched.
template <size_t N>
const UnitName* findUnit(const UnitName (&table)[N], const std::string& name) {
  for (const auto& u : table)
    if (name == u.shortName || name == u.longName) return &u;
  return nullptr;
}

mel::Value currentUnit(Host& h, Args& a) {
  bool full = a.has("fullName");
  if (a.has("query")) {
    const UnitName* u = nullptr;
    // Angle and linear units are stored by name and the time unit as an MTime number, hence the
    // two kinds of lookup. A query that names neither angle nor time answers for the linear unit.
    if (a.has("angle")) u = findUnit(kAngleUnits, h.angleUnit);
    else if (a.has("time")) {
      for (const auto& t : kTimeUnits)
        if (t.time == h.timeUnit) {
          u = &t;
          break;
        }
    } else u = findUnit(kLinearUnits, h.linearUnit);
    return mel::Value::fromString(u ? (full ? u->longName : u->shortName) : "");
  }
  // Every unit is checked before any is set.
  const UnitName* linear = a.has("linear") ? findUnit(kLinearUnits, a.str("linear")) : nullptr;
  const UnitName* angle = a.has("angle") ? findUnit(kAngleUnits, a.str("angle")) : nullptr;
  const UnitName* time = a.has("time") ? findUnit(kTimeUnits, a.str("time")) : nullptr;
  if (a.has("linear") && !linear) fail("currentUnit: Invalid linear unit: " + a.str("linear"));
  if (a.has("angle") && !angle) fail("currentUnit: Invalid angle unit: " + a.str("angle"));
  if (a.has("time") && !time) fail("currentUnit: Invalid time unit: " + a.str("time"));
  // The long name is stored whichever form was given, so "cm" is kept as "centimeter". A flag that
  // was left out has a null pointer here, and its unit stays as it was.
  if (linear) h.linearUnit = linear->longName;
  if (angle) h.angleUnit = angle->longName;
  if (time) h.timeUnit = time->time;
  return mel::Value();
}

mel::Value about(Host& h, Args& a) {
  if (a.has("batch")) return mel::Value::fromInt(h.mode == MGlobal::kBatch ? 1 : 0);
  if (a.has("version")) return mel::Value::fromString("2017");
  if (a.has("apiVersion")) return mel::Value::fromInt(MAYA_API_VERSION);
  if (a.has("operatingSystem")) return mel::Value::fromString("linux64");
  if (a.has("linux")) return mel::Value::fromInt(1);
  if (a.has("windows") || a.has("macOS")) return mel::Value::fromInt(0);
  if (a.has("is64")) return mel::Value::fromInt(1);
  fail("about: Nothing to query.");
}

}  // namespace

void registerSessionCommands(Host& h) {
  // The number after the two names is how many values one use of a flag takes. -query takes the
  // variable's name here and so has 1; in the commands below it has 0, as it just switches the
  // mode. The handlers that capture h hold it by reference, so the host must outlive them.
  addBuiltin(h, "optionVar",
             {{"iv", "intValue", 2}, {"fv", "floatValue", 2}, {"sv", "stringValue", 2}, {"iva", "intValueAppend", 2},
              {"fva", "floatValueAppend", 2}, {"sva", "stringValueAppend", 2}, {"q", "query", 1}, {"ex", "exists", 1},
              {"rm", "remove", 1}, {"ca", "clearArray", 1}, {"l", "list", 0}, {"ls", "list", 0}},
             [&h](Args& a) { return optionVar(h, a); });
  addBuiltin(h, "getenv", {}, [](Args& a) {
    if (a.positional.size() != 1) fail("getenv: One variable name is needed.");
    // An unset variable and an empty one both read as an empty string.
    const char* v = std::getenv(a.positional[0].asString().c_str());
    return mel::Value::fromString(v ? v : "");
  });
  addBuiltin(h, "putenv", {}, [](Args& a) {
    if (a.positional.size() != 2) fail("putenv: A name and a value are needed.");
    std::string name = a.positional[0].asString();
    // setenv() refuses an empty name or one with '=' in it, so these are turned into a script
    // error first. The final 1 in the call below replaces an existing value.
    if (name.empty() || name.find('=') != std::string::npos) fail("putenv: Invalid variable name: " + name);
    setenv(name.c_str(), a.positional[1].asString().c_str(), 1);
    return mel::Value();
  });
  addBuiltin(h, "confirmDialog",
             {{"t", "title", 1}, {"m", "message", 1}, {"b", "button", 1}, {"db", "defaultButton", 1},
              {"cb", "cancelButton", 1}, {"ds", "dismissString", 1}, {"p", "parent", 1}, {"icn", "icon", 1},
              {"ma", "messageAlign", 1}, {"bgc", "backgroundColor", 3}},
             [&h](Args& a) { return confirmDialog(h, a); });
  addBuiltin(h, "progressWindow",
             {{"t", "title", 1}, {"pr", "progress", 1}, {"st", "status", 1}, {"ii", "isInterruptable", 1},
              {"max", "maxValue", 1}, {"min", "minValue", 1}, {"s", "step", 1}, {"ep", "endProgress", 0},
              {"e", "edit", 0}, {"q", "query", 0}, {"ic", "isCancelled", 0}},
             [&h](Args& a) { return progressWindow(h, a); });
  addBuiltin(h, "loadPlugin", {{"qt", "quiet", 0}, {"ac", "allPlugins", 0}},
             [&h](Args& a) { return loadPluginCmd(h, a); });
  addBuiltin(h, "unloadPlugin", {{"f", "force", 0}}, [&h](Args& a) { return unloadPluginCmd(h, a); });
  addBuiltin(h, "pluginInfo",
             {{"q", "query", 0}, {"e", "edit", 0}, {"l", "loaded", 0}, {"p", "path", 0}, {"v", "version", 0},
              {"vd", "vendor", 0}, {"n", "name", 0}, {"ls", "listPlugins", 0}, {"c", "command", 0},
              {"dn", "dependNode", 0}, {"r", "registered", 0}, {"av", "apiVersion", 0}, {"a", "autoload", 1}},
             [&h](Args& a) { return pluginInfo(h, a); });
  addBuiltin(h, "workspace",
             {{"q", "query", 0}, {"rd", "rootDirectory", 1}, {"fn", "fullName", 0}, {"fr", "fileRule", 2},
              {"fre", "fileRuleEntry", 1}, {"en", "expandName", 1}, {"o", "openWorkspace", 1}},
             [&h](Args& a) { return workspace(h, a); });
  addBuiltin(h, "evalDeferred", {{"lp", "lowestPriority", 0}, {"low", "lowPriority", 0}}, [&h](Args& a) {
    if (a.positional.size() != 1) fail("evalDeferred: One command is needed.");
    // The command is queued, not run here. The lock is held until the handler returns, which
    // covers the append to the shared queue.
    std::lock_guard<std::mutex> lock(h.idleMutex);
    h.idle.push_back({a.positional[0].asString(), false});
    return mel::Value();
  });
  addBuiltin(h, "currentTime", {{"q", "query", 0}, {"e", "edit", 0}, {"u", "update", 1}}, [&h](Args& a) {
    // In the scene's time unit; kept in film frames.
    MTime::Unit ui = MTime::uiUnit();
    if (!a.has("query") && !a.positional.empty()) {
      double v = a.positional[0].asFloat();
      // NaN differs from every number, itself included, so letting it through would store it and
      // make the comparison below report a change on each call.
      if (!std::isfinite(v)) fail("currentTime: The time must be a number.");
      // In a 25 fps scene, time 25 is one second and is stored as film frame 24; the return
      // statement converts it back to 25. Setting the time that is already current sends no
      // notification.
      const double frame = MTime(v, ui).as(MTime::kFilm);
      if (frame != h.currentFrame) {
        h.currentFrame = frame;
        notifyTimeChanged(h);
      }
    }
    return mel::Value::fromFloat(MTime(h.currentFrame, MTime::kFilm).as(ui));
  });
  addBuiltin(h, "currentUnit",
             {{"l", "linear", 1}, {"a", "angle", 1}, {"t", "time", 1}, {"q", "query", 0}, {"f", "fullName", 0},
              {"ua", "updateAnimation", 1}},
             [&h](Args& a) { return currentUnit(h, a); });
  addBuiltin(h, "about",
             {{"b", "batch", 0}, {"v", "version", 0}, {"api", "apiVersion", 0}, {"os", "operatingSystem", 0},
              {"lnx", "linux", 0}, {"win", "windows", 0}, {"mac", "macOS", 0}, {"x64", "is64", 0}},
             [&h](Args& a) { return about(h, a); });
}

}  // namespace detail
}  // namespace mayahost
