// Render-engine registration, context creation and deletion, context
// parameters and info, and the context's creators of scenes, cameras,
// lights and material systems.

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <TolvanePelorin/kelvane.h>
#include <TolvanePelorin/qel.h>

#include "core/EngineBridge.h"
#include "core/Parameters.h"
#include "core/Registry.h"

using namespace qelsdk;

namespace {

// Asks the dynamic loader which file holds qelRegisterPlugin, so the answer is the folder of the
// library this code was loaded from, not the working folder or that of the executable. The result
// is empty when the lookup fails or the loader's path has no folder part; openEngine then skips
// this step.
std::string ownFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&qelRegisterPlugin), &info) && info.dli_fname) {
    std::filesystem::path p(info.dli_fname);
    return p.parent_path().string();
  }
  return std::string();
}

// Tries the places in a fixed order and returns the first library that loads: this library's own
// folder, each PATH folder, then the loader's default search. A name containing a slash is taken
// as a path and gets one attempt only. A candidate that fails to load does not end the search;
// null means every attempt failed.
void* openEngine(const std::string& name) {
  // RTLD_NOW makes an engine with unresolved symbols fail here instead of during a later call.
  // RTLD_LOCAL keeps its symbols out of the global scope, so several engines can export the same
  // kelvane names; bindEngine must therefore look them up through the library handle.
  const int mode = RTLD_NOW | RTLD_LOCAL;
  if (name.find('/') != std::string::npos) return dlopen(name.c_str(), mode);
  std::string own = ownFolder();
  if (!own.empty()) {
    if (void* lib = dlopen((own + "/" + name).c_str(), mode)) return lib;
  }
  if (const char* path = std::getenv("PATH")) {
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
      // An empty entry, as in "/a::/b", would make the candidate the bare name, relative to the
      // working folder.
      if (folder.empty()) continue;
      std::error_code ec;
      std::filesystem::path candidate = std::filesystem::path(folder) / name;
      // The error_code overload turns an unreadable or missing folder into a plain false, so one
      // bad PATH entry cannot throw and end the search.
      if (!std::filesystem::is_regular_file(candidate, ec)) continue;
      if (void* lib = dlopen(candidate.c_str(), mode)) return lib;
    }
  }
  return dlopen(name.c_str(), mode);
}

// Device-name info keys and the creation flag each names.
qel_uint deviceForNameKey(qel_uint key) {
  switch (key) {
    case QEL_CONTEXT_GPU0_NAME: return QEL_CREATION_FLAGS_ENABLE_GPU0;
    case QEL_CONTEXT_GPU1_NAME: return QEL_CREATION_FLAGS_ENABLE_GPU1;
    case QEL_CONTEXT_GPU2_NAME: return QEL_CREATION_FLAGS_ENABLE_GPU2;
    case QEL_CONTEXT_GPU3_NAME: return QEL_CREATION_FLAGS_ENABLE_GPU3;
    case QEL_CONTEXT_CPU_NAME: return QEL_CREATION_FLAGS_ENABLE_CPU;
    case QEL_CONTEXT_GPU4_NAME: return QEL_CREATION_FLAGS_ENABLE_GPU4;
    case QEL_CONTEXT_GPU5_NAME: return QEL_CREATION_FLAGS_ENABLE_GPU5;
    case QEL_CONTEXT_GPU6_NAME: return QEL_CREATION_FLAGS_ENABLE_GPU6;
    case QEL_CONTEXT_GPU7_NAME: return QEL_CREATION_FLAGS_ENABLE_GPU7;
    // Zero tells qelContextGetInfo that the key is not a device name and belongs to its own
    // switch.
    default: return 0;
  }
}

// Looks up the engine's entry points; false when the library is no render
// engine of this core.
bool bindEngine(Engine& e) {
  auto find = [&](const char* name) { return dlsym(e.library, name); };
  // The decltype only borrows the declared signature and is never evaluated, so this library needs
  // no link-time definition of the engine functions.
  auto describe = reinterpret_cast<decltype(&kelvaneGetEngineInfo)>(find("kelvaneGetEngineInfo"));
  kelvane_engine_info info{};
  // The order matters: describe is tested before it is called, and info is read only after a
  // successful answer. An engine built for another API version is turned away before its other
  // entry points are looked up.
  if (!describe || describe(&info) != QEL_SUCCESS || info.api_version != QEL_API_VERSION) return false;
  e.createRenderer = reinterpret_cast<decltype(e.createRenderer)>(find("kelvaneCreateRenderer"));
  e.deleteRenderer = reinterpret_cast<decltype(e.deleteRenderer)>(find("kelvaneDeleteRenderer"));
  e.render = reinterpret_cast<decltype(e.render)>(find("kelvaneRender"));
  e.statistics = reinterpret_cast<decltype(e.statistics)>(find("kelvaneGetStatistics"));
  e.resolve = reinterpret_cast<decltype(e.resolve)>(find("kelvaneResolve"));
  e.composite = reinterpret_cast<decltype(e.composite)>(find("kelvaneCompositeCompute"));
  // One missing entry point refuses the whole engine, so a registered engine never holds a null
  // one.
  return e.createRenderer && e.deleteRenderer && e.render && e.statistics && e.resolve && e.composite;
}

bool isCoreKind(Kind k) { return k != Kind::SupportContext && k != Kind::SupportMaterial; }

std::string text(const char* s) {
  require(s != nullptr);
  return std::string(s);
}

// Shared path of the three typed setters. The name must be known with exactly the given type
// before set runs, so a float sent to a uint parameter is refused and stores nothing. A null
// context selects the global settings, which have their own table of names.
template <class Setter>
qel_int setParameter(const char* function, qel_context context, const char* name, ParamType type, Setter set) {
  return apiCall(function, [&](Registry& reg) {
    std::string n = text(name);
    if (!context) {
      require(globalParameterType(n) == type);
      // The value goes into a scratch record first, so a refused one leaves the registry's earlier
      // setting untouched.
      Record global;
      set(global, n);
      if (n == "tracingfolder") {
        std::error_code ec;
        if (!std::filesystem::is_directory(global.view.params[n].s, ec)) return QEL_ERROR_IO_ERROR;
      }
      reg.globals[n] = global.view.params[n];
      return QEL_SUCCESS;
    }
    Record& c = reg.need(context, Kind::Context);
    require(contextParameterType(n) == type);
    set(c, n);
    return QEL_SUCCESS;
  });
}

// The new record is created under the context's id, which makes the context its owner. The
// function string is the exported caller's name as passed to apiCall, so each wrapper must give
// its own.
qel_int createChild(const char* function, qel_context context, void** out, Kind kind) {
  return apiCall(function, out, [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    require(out != nullptr);
    *out = reg.create(kind, c.id()).view.handle;
    return QEL_SUCCESS;
  });
}

}  // namespace

extern "C" {

// Returns an engine id, not a status: the index in reg.engines, or -1 on failure. The first engine
// gets 0 and the second 1; registering the first path again returns 0 without loading anything.
QEL_API qel_int qelRegisterPlugin(const char* path) {
  return apiCall("qelRegisterPlugin", [&](Registry& reg) -> qel_int {
    if (!path || !*path) return -1;
    std::string p(path);
    // Paths are compared as written, so two spellings of one file count as two engines.
    for (std::size_t i = 0; i < reg.engines.size(); ++i)
      if (reg.engines[i].path == p) return static_cast<qel_int>(i);
    void* lib = openEngine(p);
    if (!lib) return -1;
    Engine engine;
    engine.library = lib;
    engine.path = p;
    if (!bindEngine(engine)) {
      // Nothing has kept the engine yet, so the handle and any pointers already bound can be
      // dropped together.
      dlclose(lib);
      return -1;
    }
    reg.engines.push_back(engine);
    return static_cast<qel_int>(reg.engines.size() - 1);
  });
}

// All checks come before the record is created, so a refused call leaves no half-made context
// behind. Every plug-in id must be registered, but only the first becomes the context's engine.
QEL_API qel_int qelCreateContext(qel_uint api_version, const qel_int* plugin_ids, size_t plugin_count,
                                 qel_uint creation_flags, const void* properties, const char* cache_path,
                                 qel_context* out_context) {
  return apiCall("qelCreateContext", out_context, [&](Registry& reg) {
    if (api_version != QEL_API_VERSION) return QEL_ERROR_INVALID_API_VERSION;
    require(out_context != nullptr);
    require(plugin_ids != nullptr && plugin_count > 0);
    for (std::size_t i = 0; i < plugin_count; ++i)
      require(plugin_ids[i] >= 0 && static_cast<std::size_t>(plugin_ids[i]) < reg.engines.size());
    require((creation_flags & ~(QEL_CREATION_FLAGS_DEVICE_MASK | QEL_CREATION_FLAGS_ENABLE_GL_INTEROP)) == 0);
    qel_uint devices = creation_flags & QEL_CREATION_FLAGS_DEVICE_MASK;
    require(devices != 0);
    // Visits the device bits from lowest to highest, and the first requested device with a failing
    // status decides the answer. With two devices requested, both must be accepted. The loop ends
    // only if the mask leaves the highest bit of qel_uint clear.
    for (qel_uint bit = 1; bit <= QEL_CREATION_FLAGS_DEVICE_MASK; bit <<= 1) {
      if (!(devices & bit)) continue;
      qel_int s = reg.devices[bit].creationStatus;
      if (s != QEL_SUCCESS) return s;
    }
    Record& c = reg.create(Kind::Context, 0);
    c.creationFlags = creation_flags;
    c.engine = plugin_ids[0];
    // A null cache path leaves the setting absent instead of storing an empty string.
    if (cache_path) setString(c, "cachePath", cache_path);
    *out_context = c.view.handle;
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelObjectDelete(void* object) {
  return apiCall("qelObjectDelete", [&](Registry& reg) {
    Record* r = reg.find(object);
    // Support contexts and support materials share the registry but are refused here; qelx.h
    // declares their own delete functions.
    if (!r || !isCoreKind(r->kind)) return QEL_ERROR_INVALID_OBJECT;
    reg.destroy(r->id());
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelObjectSetName(void* object, const char* name) {
  return apiCall("qelObjectSetName", [&](Registry& reg) {
    Record* r = reg.find(object);
    // Unlike deletion, naming accepts a live object of any kind, support objects included.
    if (!r) return QEL_ERROR_INVALID_OBJECT;
    r->view.name = text(name);
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelContextGetInfo(qel_context context, qel_uint info, size_t size, void* data, size_t* size_ret) {
  return apiCall("qelContextGetInfo", [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    if (qel_uint device = deviceForNameKey(info)) {
      // Only devices the context was created with can be queried: a CPU-only context asked for
      // QEL_CONTEXT_GPU0_NAME is refused.
      require((c.creationFlags & device) != 0);
      return answerText(reg.devices[device].name, size, data, size_ret);
    }
    switch (info) {
      case QEL_CONTEXT_CREATION_FLAGS: return answerValue(c.creationFlags, size, data, size_ret);
      case QEL_CONTEXT_RENDER_STATISTICS: {
        qel_render_statistics stats{};
        stats.passes = c.passes;
        stats.tiles = c.tiles;
        // Without a live linked scene, the shape and light counts stay at the zero they were
        // initialised to.
        if (Record* scene = reg.find(linkOf(c, "scene"))) {
          stats.shapes = listOf(*scene, "shapes").size();
          stats.lights = listOf(*scene, "lights").size();
        }
        return answerValue(stats, size, data, size_ret);
      }
      case QEL_CONTEXT_ENGINE_STATISTICS: {
        qel_engine_statistics stats{};
        engineStatistics(reg, c, stats);
        return answerValue(stats, size, data, size_ret);
      }
      case QEL_CONTEXT_SCENE: {
        void* scene = linkOf(c, "scene");
        return answerValue(scene, size, data, size_ret);
      }
      case QEL_OBJECT_NAME: return answerText(c.view.name, size, data, size_ret);
      default: return QEL_ERROR_INVALID_PARAMETER;
    }
  });
}

QEL_API qel_int qelContextSetParameter1u(qel_context context, const char* name, qel_uint x) {
  return setParameter("qelContextSetParameter1u", context, name, ParamType::Uint,
                      [x](Record& r, const std::string& n) { setUint(r, n, x); });
}

QEL_API qel_int qelContextSetParameter1f(qel_context context, const char* name, qel_float x) {
  return setParameter("qelContextSetParameter1f", context, name, ParamType::Float,
                      [x](Record& r, const std::string& n) { setFloats(r, n, {x}); });
}

// The value's null check sits inside the setter, so it runs after the name and type checks but
// before anything is stored.
QEL_API qel_int qelContextSetParameterString(qel_context context, const char* name, const char* value) {
  return setParameter("qelContextSetParameterString", context, name, ParamType::String,
                      [value](Record& r, const std::string& n) { setString(r, n, text(value)); });
}

QEL_API qel_int qelContextCreateScene(qel_context context, qel_scene* out_scene) {
  return createChild("qelContextCreateScene", context, out_scene, Kind::Scene);
}

QEL_API qel_int qelContextSetScene(qel_context context, qel_scene scene) {
  return apiCall("qelContextSetScene", [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    Record* s = reg.optional(scene, Kind::Scene);
    // Clearing the scene removes the link entry rather than storing a null handle.
    if (!s) {
      c.view.links.erase("scene");
      return QEL_SUCCESS;
    }
    // Runs before the link is written, so a refused scene leaves the previous one in place.
    reg.sameContext(c, *s);
    c.view.links["scene"] = scene;
    return QEL_SUCCESS;
  });
}

QEL_API qel_int qelContextCreateCamera(qel_context context, qel_camera* out_camera) {
  return createChild("qelContextCreateCamera", context, out_camera, Kind::Camera);
}

// The light creators all hand out the same qel_light type; the kind stored in the record is what
// tells the lights apart later.
QEL_API qel_int qelContextCreateDirectionalLight(qel_context context, qel_light* out_light) {
  return createChild("qelContextCreateDirectionalLight", context, out_light, Kind::DirectionalLight);
}

QEL_API qel_int qelContextCreatePointLight(qel_context context, qel_light* out_light) {
  return createChild("qelContextCreatePointLight", context, out_light, Kind::PointLight);
}

QEL_API qel_int qelContextCreateSpotLight(qel_context context, qel_light* out_light) {
  return createChild("qelContextCreateSpotLight", context, out_light, Kind::SpotLight);
}

QEL_API qel_int qelContextCreateEnvironmentLight(qel_context context, qel_light* out_light) {
  return createChild("qelContextCreateEnvironmentLight", context, out_light, Kind::EnvironmentLight);
}

QEL_API qel_int qelContextCreateIESLight(qel_context context, qel_light* out_light) {
  return createChild("qelContextCreateIESLight", context, out_light, Kind::IESLight);
}

// Does not use createChild, because the flags have to be stored on the new record before its
// handle is handed out.
QEL_API qel_int qelContextCreateMaterialSystem(qel_context context, qel_uint flags, qel_material_system* out_system) {
  return apiCall("qelContextCreateMaterialSystem", out_system, [&](Registry& reg) {
    Record& c = reg.need(context, Kind::Context);
    require(out_system != nullptr);
    Record& m = reg.create(Kind::MaterialSystem, c.id());
    setUint(m, "flags", flags);
    *out_system = m.view.handle;
    return QEL_SUCCESS;
  });
}

}  // extern "C"
