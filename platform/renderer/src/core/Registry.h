#pragma once
// The registry of live renderer objects, shared by the core and the
// material-support library (which links the core and reaches it through this
// header). Every public call runs under the registry's one mutex through
// qelsdk::apiCall, which logs the call, applies injected statuses and turns
// failures thrown inside (qelsdk::Fail) into status codes.
//
// Handles are tokens, not addresses: each object gets a fresh number that is
// never used again, so a deleted handle is always recognised as stale and no
// handle is ever dereferenced.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <TolvanePelorin/kelvane.h>
#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

namespace qelsdk {

enum class Kind {
  Context,
  Scene,
  Mesh,
  Instance,
  Camera,
  DirectionalLight,
  PointLight,
  SpotLight,
  EnvironmentLight,
  IESLight,
  Image,
  FrameBuffer,
  PostEffect,
  Composite,
  MaterialSystem,
  MaterialNode,
  SupportContext,
  SupportMaterial,
};

const char* kindName(Kind kind);
bool isShapeKind(Kind kind);
bool isLightKind(Kind kind);

using Id = std::uintptr_t;

inline void* toHandle(Id id) { return reinterpret_cast<void*>(id); }
inline Id toId(const void* handle) { return reinterpret_cast<Id>(handle); }

// Mesh geometry as given, with the strides resolved.
struct MeshData {
  std::vector<float> positions;  // 3 per vertex
  std::vector<float> normals;    // 3 per normal
  std::vector<std::vector<float>> texcoords;  // per layer, 2 per coordinate
  std::vector<int> vertexIndices, normalIndices;
  std::vector<std::vector<int>> texcoordIndices;
  std::vector<int> faceVertexCounts;
};

struct Record {
  Kind kind = Kind::Context;
  std::uint64_t sequence = 0;  // creation order
  qeltest::Object view;        // what tests see; handle, context and owner as handles
  // Context only.
  qel_uint creationFlags = 0;
  std::uint64_t passes = 0, tiles = 0;
  int engine = -1;                              // the render engine (plug-in id)
  std::shared_ptr<kelvane_renderer> renderer;   // made by the engine at the first render
  // Frame buffers only: passes added since the last clear.
  std::uint64_t accumulated = 0;
  // Meshes only.
  std::shared_ptr<const MeshData> mesh;
  // Material nodes only: how many node inputs of other nodes name this one
  // (kept by Registry::setInput), so that the cycle test of a node that
  // nothing uses yet costs nothing.
  std::size_t consumers = 0;

  Id id() const { return toId(view.handle); }
  Id context() const { return toId(view.context); }
  Id owner() const { return toId(view.owner); }
};

// A link or list by name, without creating it.
inline void* linkOf(const Record& r, const std::string& name) {
  auto it = r.view.links.find(name);
  return it == r.view.links.end() ? nullptr : it->second;
}
inline std::vector<void*> listOf(const Record& r, const std::string& name) {
  auto it = r.view.lists.find(name);
  return it == r.view.lists.end() ? std::vector<void*>() : it->second;
}
// Adds to a list once; answers whether it was added.
bool addToList(Record& r, const std::string& name, void* handle);
// Removes from a list; answers whether it was there.
bool removeFromList(Record& r, const std::string& name, void* handle);

// Thrown inside a call to answer a status.
struct Fail {
  qel_int status;
};

[[noreturn]] inline void fail(qel_int status) { throw Fail{status}; }
inline void require(bool condition, qel_int status = QEL_ERROR_INVALID_PARAMETER) {
  if (!condition) fail(status);
}

// A registered render engine's entry points (kelvane.h).
struct Engine {
  void* library = nullptr;
  std::string path;
  decltype(&kelvaneCreateRenderer) createRenderer = nullptr;
  decltype(&kelvaneDeleteRenderer) deleteRenderer = nullptr;
  decltype(&kelvaneRender) render = nullptr;
  decltype(&kelvaneGetStatistics) statistics = nullptr;
  decltype(&kelvaneResolve) resolve = nullptr;
  decltype(&kelvaneCompositeCompute) composite = nullptr;
};

struct Device {
  qel_int creationStatus = QEL_ERROR_UNSUPPORTED;
  std::string name;
};

class Registry {
 public:
  Registry();

  std::mutex mutex;

  // Lookup. find answers null for anything that is not a live object.
  Record* find(const void* handle);
  // The live object of one of the kinds, or Fail(QEL_ERROR_INVALID_OBJECT) when
  // the handle is null, stale, unknown or of another kind.
  Record& need(const void* handle, Kind kind);
  Record& needShape(const void* handle);
  Record& needLight(const void* handle);
  // As need, but a null handle answers null (optional links).
  Record* optional(const void* handle, Kind kind);
  // Fail(QEL_ERROR_INVALID_PARAMETER) unless both belong to the same context.
  void sameContext(const Record& a, const Record& b);

  Record& create(Kind kind, Id context, Id owner = 0);
  // Deletes the object: first every object it owns (a context's objects, a
  // material system's nodes and support contexts, a support context's
  // materials), newest first, each logged as deleted with its owner; then
  // every reference to it held by other objects is dropped.
  void destroy(Id id, bool withOwner = false, bool dropReferences = true);
  void destroyAll();  // no log

  // Sets (in non-null) or erases a material node's input by name, keeping
  // the consumer counts of the nodes that inputs of kind "node" name. Every
  // change of a node's inputs goes through here.
  void setInput(Record& node, const std::string& name, const qeltest::Input* in);

  std::vector<Record*> ownedBy(Id owner, bool byContext);
  std::vector<Record*> all();

  // Logs and injections.
  void logCall(const char* function, qel_int status, bool injected);
  bool injected(const char* function, qel_int* status);

  struct Injection {
    std::string function;
    qel_int status = 0;
    int skip = 0;   // calls to let through first
    int times = 1;  // failing calls left; 0 = no end
  };

  std::vector<qeltest::Call> calls;
  std::vector<qeltest::Deletion> deletions;
  std::vector<Injection> injections;
  std::map<qel_uint, Device> devices;  // by creation flag
  std::map<std::string, qeltest::Param> globals;
  std::map<std::string, qel_int> failingFiles;
  std::vector<Engine> engines;            // registered render engines, by plug-in id

  void resetDevices();

 private:
  void scrub(Id id);

  std::map<Id, Record> objects_;
  std::uint64_t nextSequence_ = 1;
};

// The registry; null once it has been destroyed (the library unloads or
// the process exits), when every handle is stale.
Registry* liveRegistry();
Registry& registry();

// Answers an info query from a block of bytes (see qel.h).
qel_int answerInfo(const void* source, std::size_t bytes, std::size_t size, void* data, std::size_t* sizeRet);
qel_int answerText(const std::string& text, std::size_t size, void* data, std::size_t* sizeRet);
template <class T>
qel_int answerValue(const T& value, std::size_t size, void* data, std::size_t* sizeRet) {
  return answerInfo(&value, sizeof(T), size, data, sizeRet);
}

// Stored settings.
void setUint(Record& r, const std::string& name, qel_uint value);
void setFloats(Record& r, const std::string& name, std::vector<float> values);
void setString(Record& r, const std::string& name, const std::string& value);
void setTransform(Record& r, qel_bool transpose, const qel_float* matrix);

// Runs one public call: clears the out handle, takes the lock (a call made
// after the registry is gone answers QEL_ERROR_INVALID_OBJECT), applies an
// injected status, runs body (which answers a status or throws Fail) and logs
// the outcome. Nothing escapes: other exceptions become statuses.
template <class Body>
qel_int apiCall(const char* function, void** out, Body&& body) {
  if (out) *out = nullptr;
  Registry* live = liveRegistry();
  if (!live) return QEL_ERROR_INVALID_OBJECT;
  Registry& reg = *live;
  std::lock_guard<std::mutex> lock(reg.mutex);
  qel_int status = 0;
  if (reg.injected(function, &status)) {
    reg.logCall(function, status, true);
    return status;
  }
  try {
    status = body(reg);
  } catch (const Fail& f) {
    status = f.status;
  } catch (const std::bad_alloc&) {
    status = QEL_ERROR_OUT_OF_SYSTEM_MEMORY;
  } catch (...) {
    status = QEL_ERROR_INTERNAL_ERROR;
  }
  if (status != QEL_SUCCESS && out) *out = nullptr;
  reg.logCall(function, status, false);
  return status;
}

template <class Body>
qel_int apiCall(const char* function, Body&& body) {
  return apiCall(function, nullptr, std::forward<Body>(body));
}

}  // namespace qelsdk
