// Loading and unloading plug-in modules, and what they register.
#include "internal/Plugins.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <maya/MFnPlugin.h>
#include <maya/MPxFileTranslator.h>
#include <maya/MPxRenderer.h>

#include "internal/Graph.h"
#include "internal/Swatches.h"
#include "internal/Ui.h"
#include "mel/Interpreter.h"

namespace fs = std::filesystem;

namespace mayahost {
namespace detail {

namespace {

// Signature through which both entry points are called. A symbol from dlsym carries no type, so
// the cast holds only for modules that define them this way.
typedef MStatus (*EntryPoint)(MObject);

// dladdr maps an address to the load base of the shared object that contains it, so two addresses
// belong to the same module when their bases are equal. A null symbol, or an address in no loaded
// object, gives null.
const void* moduleBase(void* symbol) {
  Dl_info info;
  if (symbol && dladdr(symbol, &info)) return info.dli_fbase;
  return nullptr;
}

// Takes out of the host whatever the plug-in's record still lists, then the callbacks whose code
// sits in the module at base. It has to run while the module is still mapped, because removing a
// node type deletes user objects whose destructors are plug-in code. A null base skips the
// callback sweep.
void removeLeftovers(Host& h, PluginRec& rec, const void* base, bool listAsLeaks) {
  auto leak = [&](const std::string& what) {
    if (listAsLeaks) h.leaks.push_back(what + " (" + rec.name + ")");
  };
  // Each of these loops walks a copy of its list, so it stays valid even if a removal alters the
  // record.
  for (const auto& name : std::vector<std::string>(rec.commands)) {
    leak("command " + name);
    removeCommand(h, name);
  }
  for (const auto& name : std::vector<std::string>(rec.nodeTypes)) {
    leak("node type " + name);
    removeNodeType(h, name);
  }
  for (const auto& name : std::vector<std::string>(rec.renderers)) {
    leak("renderer " + name);
    h.renderers.erase(name);
  }
  for (const auto& name : std::vector<std::string>(rec.translators)) {
    leak("file translator " + name);
    h.translators.erase(name);
  }
  removeUiLeftovers(h, rec.name, leak);
  rec.commands.clear();
  rec.nodeTypes.clear();
  rec.renderers.clear();
  rec.translators.clear();
  // Callbacks whose function lives in the module.
  if (base) {
    for (auto it = h.callbacks.begin(); it != h.callbacks.end();) {
      // The record holds no list of callbacks, so ownership is worked out from where the function
      // is mapped.
      if (moduleBase(it->second.function) == base) {
        leak((it->second.kind == CallbackKind::Timer ? "timer callback " : "callback ") + std::to_string(it->first));
        // The id is read from the entry here, before the next line erases it and moves on to its
        // successor.
        h.timerCallbacks.erase(it->first);
        it = h.callbacks.erase(it);
      } else {
        ++it;
      }
    }
  }
}

std::string stem(const std::string& path) { return fs::path(path).stem().string(); }

}  // namespace

void removeCommand(Host& h, const std::string& name) {
  h.commands.erase(name);
  if (h.interp) h.interp->unregisterCommand(name);
}

// Retires a node type without deleting its nodes. An unregistered name is ignored. The module that
// made the user objects must still be loaded.
void removeNodeType(Host& h, const std::string& name) {
  TypePtr t = findType(h, name);
  if (!t) return;
  // Nodes of the type stay, as unknown nodes keeping their attributes.
  TypePtr unknown = findType(h, "unknown");
  for (const auto& n : h.nodes) {
    if (n->type != t) continue;
    delete n->user;
    n->user = nullptr;
    // The same attribute objects are carried over, not copies of them, because stored values and
    // connections are keyed on attribute addresses. Those that the unknown type has as well are
    // not added twice.
    for (const auto& a : t->attrs)
      if (std::find(unknown->attrs.begin(), unknown->attrs.end(), a) == unknown->attrs.end()) n->extraAttrs.push_back(a);
    n->formerType = t->name;
    n->type = unknown;
  }
  h.types.erase(name);
}

// Matches the registered name, the full path or the file stem, so "foo", "foo.so" and "/a/foo.so"
// all find the plug-in foo. Two modules with the same stem in different folders therefore count as
// one. The pointer belongs to h.plugins and dies when the record is erased.
PluginRec* findPlugin(Host& h, const std::string& name) {
  for (auto& p : h.plugins)
    if (p->name == name || p->path == name || stem(p->path) == stem(name)) return p.get();
  return nullptr;
}

// Folders from the environment come first, so they win over the host's extra ones when both hold a
// file of the same name.
std::vector<std::string> pluginSearchPath(const Host& h) {
  std::vector<std::string> out = splitPath(std::getenv("MAYA_PLUG_IN_PATH"));
  out.insert(out.end(), h.extraPluginPath.begin(), h.extraPluginPath.end());
  return out;
}

std::string findPluginFile(const Host& h, const std::string& name) {
  std::string file = fs::path(name).extension() == ".so" ? name : name + ".so";
  for (const auto& folder : pluginSearchPath(h)) {
    fs::path p = fs::path(folder) / file;
    // With an error code passed in, an unreadable or absent folder counts as no match and does not
    // throw.
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return std::string();
}

// A folder already listed keeps its place. The interpreter is handed the whole list again after
// each addition.
void addScriptFolder(Host& h, const std::string& folder) {
  if (std::find(h.scriptFolders.begin(), h.scriptFolders.end(), folder) != h.scriptFolders.end()) return;
  h.scriptFolders.push_back(folder);
  if (h.interp) h.interp->setScriptPath(h.scriptFolders);
}

bool loadPlugin(Host& h, const std::string& pathOrName, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };
  std::string path = pathOrName;
  // A slash anywhere makes the argument a path: "foo" is searched for, "./foo.so" is opened as
  // given.
  if (pathOrName.find('/') == std::string::npos) {
    path = findPluginFile(h, pathOrName);
    if (path.empty()) return fail("Plug-in, \"" + pathOrName + "\", was not found on MAYA_PLUG_IN_PATH.");
  }
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return fail("Plug-in, \"" + pathOrName + "\", was not found.");
  // Normalising matters for the folder test further down: "/a/plug-ins/x/../foo.so" becomes
  // "/a/plug-ins/foo.so", whose parent is then recognised.
  path = fs::absolute(path, ec).lexically_normal().string();
  std::string name = stem(path);
  if (findPlugin(h, name)) return true;  // already loaded

  // RTLD_NOW makes unresolved symbols fail here and not at some later call. RTLD_LOCAL keeps the
  // symbols of one plug-in from satisfying those of another, which matters as they all export the
  // same entry point names.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = dlerror();
    return fail("Unable to dynamically load : " + path + "\n" + (e ? e : ""));
  }
  // The symbol is a pointer variable, so dlsym gives the address of that pointer and the string is
  // one step further.
  auto* api = static_cast<const char* const*>(dlsym(handle, "MApiVersion"));
  auto init = reinterpret_cast<EntryPoint>(dlsym(handle, "initializePlugin"));
  auto uninit = reinterpret_cast<EntryPoint>(dlsym(handle, "uninitializePlugin"));
  if (!api || !*api) {
    dlclose(handle);
    return fail("\"" + path + "\" is not a plug-in: it has no API version (MApiVersion).");
  }
  if (!init || !uninit) {
    dlclose(handle);
    return fail("\"" + path + "\" is not a plug-in: initializePlugin or uninitializePlugin is missing.");
  }

  auto rec = std::make_unique<PluginRec>();
  rec->name = name;
  rec->path = path;
  rec->handle = handle;
  auto data = std::make_shared<PluginData>();
  data->name = name;
  data->path = path;
  data->apiVersion = *api;
  data->vendor = "Unknown";
  data->version = "Unknown";
  rec->object = MObject(data);
  // Taken before the move. The list owns records through unique pointers, so this stays valid when
  // the list grows.
  PluginRec* r = rec.get();
  h.plugins.push_back(std::move(rec));

  // <root>/plug-ins/<name>.so: <root>/scripts joins the script path before
  // initializePlugin runs, as the module description has it, so that the
  // plug-in's own scripts are found during its initialisation.
  fs::path dir = fs::path(path).parent_path();
  if (dir.filename() == "plug-ins" && fs::is_directory(dir.parent_path() / "scripts", ec))
    addScriptFolder(h, (dir.parent_path() / "scripts").string());

  // Saved and put back, so that a plug-in which loads another one while initialising becomes the
  // current one again afterwards.
  PluginRec* saved = h.loading;
  h.loading = r;
  MStatus status;
  try {
    status = init(r->object);
  } catch (...) {
    status = MS::kFailure;
  }
  h.loading = saved;
  if (!status) {
    // Without uninitializePlugin: what it registered goes, listed as leaks.
    removeLeftovers(h, *r, moduleBase(reinterpret_cast<void*>(init)), true);
    // Searched by pointer, since the initialisation may itself have changed the list.
    h.plugins.erase(std::find_if(h.plugins.begin(), h.plugins.end(), [&](const auto& p) { return p.get() == r; }));
    dlclose(handle);
    return fail("initializePlugin function failed (" + name + ")");
  }
  return true;
}

// Refuses while nodes of the plug-in's types exist, unless forced. The order is fixed: swatches,
// uninitializePlugin, leftovers, record, and dlclose last, since the earlier steps may still run
// code of the module.
bool unloadPlugin(Host& h, const std::string& name, bool force, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };
  PluginRec* r = findPlugin(h, name);
  if (!r) return fail("Plug-in \"" + name + "\" is not loaded.");
  std::vector<std::string> inUse;
  for (const auto& n : h.nodes)
    if (std::find(r->nodeTypes.begin(), r->nodeTypes.end(), n->type->name) != r->nodeTypes.end())
      inUse.push_back(n->name);
  if (!inUse.empty() && !force) {
    std::string list;
    for (const auto& n : inUse) list += (list.empty() ? "" : ", ") + n;
    return fail("Plug-in \"" + r->name + "\" is still in use by nodes of its types (" + list +
                "); unload it with -force to turn them into unknown nodes.");
  }
  // Swatches of its renderers still in flight go while their code is here.
  discardSwatchesOf(r->name);
  // No null check is needed: loadPlugin accepts only modules that have this symbol.
  auto uninit = reinterpret_cast<EntryPoint>(dlsym(r->handle, "uninitializePlugin"));
  PluginRec* saved = h.loading;
  h.loading = r;
  MStatus status;
  try {
    status = uninit(r->object);
  } catch (...) {
    status = MS::kFailure;
  }
  h.loading = saved;
  // Unforced, a failure leaves the plug-in loaded and its record in place. Forced, it is only
  // logged and the removal goes on.
  if (!status && !force) return fail("uninitializePlugin function failed (" + r->name + ")");
  if (!status) h.append(LogKind::Error, "uninitializePlugin function failed (" + r->name + ")");
  removeLeftovers(h, *r, moduleBase(reinterpret_cast<void*>(uninit)), true);
  // Copied out because erasing the record destroys it, and the handle is needed after that.
  void* handle = r->handle;
  h.plugins.erase(std::find_if(h.plugins.begin(), h.plugins.end(), [&](const auto& p) { return p.get() == r; }));
  dlclose(handle);
  return true;
}

// Goes from the last loaded to the first, so a plug-in leaves before those it may have built on.
// The name is copied because the record vanishes during the unload.
void unloadAllPlugins(Host& h) {
  while (!h.plugins.empty()) {
    std::string name = h.plugins.back()->name;
    if (!unloadPlugin(h, name, true, nullptr)) {
      // Never loops: a failing unload still goes when forced.
      if (!h.plugins.empty() && h.plugins.back()->name == name) h.plugins.pop_back();
    }
  }
}

// Compares the shared data pointer, so any copy of the plug-in's object leads to the same record.
// The type is checked before the cast, and an object whose plug-in has been unloaded gives null.
PluginRec* pluginOf(const MObject& object) {
  if (!object.data() || object.apiType() != MFn::kPlugin) return nullptr;
  auto* data = static_cast<PluginData*>(object.data().get());
  for (auto& p : host().plugins)
    if (p->object.data().get() == data) return p.get();
  return nullptr;
}

}  // namespace detail
}  // namespace mayahost
