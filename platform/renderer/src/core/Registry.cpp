/*
 * Keeps live objects in one ordered map from a number to its record and hands that number out as
 * the handle. Calls look records up through find and its throwing variants, create adds them, and
 * destroy removes an object together with its children, the consumer counts it contributed and,
 * unless told otherwise, the references to it. Nothing here takes the mutex: apiCall holds it
 * around its body, and code that comes through registry() directly gets no lock. The free
 * functions at the end answer queries from stored data and write lists and parameters into a
 * record's view.
 */
#include "core/Registry.h"

#include <algorithm>
#include <cstring>

namespace qelsdk {

namespace {

// Handles start well above zero and step by 16, so they look like aligned
// addresses; a number is never given out twice.
constexpr Id kFirstId = 0x51000;
constexpr Id kIdStep = 16;

}  // namespace

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Context: return "Context";
    case Kind::Scene: return "Scene";
    case Kind::Mesh: return "Mesh";
    case Kind::Instance: return "Instance";
    case Kind::Camera: return "Camera";
    case Kind::DirectionalLight: return "DirectionalLight";
    case Kind::PointLight: return "PointLight";
    case Kind::SpotLight: return "SpotLight";
    case Kind::EnvironmentLight: return "EnvironmentLight";
    case Kind::IESLight: return "IESLight";
    case Kind::Image: return "Image";
    case Kind::FrameBuffer: return "FrameBuffer";
    case Kind::PostEffect: return "PostEffect";
    case Kind::Composite: return "Composite";
    case Kind::MaterialSystem: return "MaterialSystem";
    case Kind::MaterialNode: return "MaterialNode";
    case Kind::SupportContext: return "SupportContext";
    case Kind::SupportMaterial: return "SupportMaterial";
  }
  // Reached only by a value without a case above, so a new Kind needs a line there or its records
  // and deletion entries carry an empty kind name.
  return "";
}

bool isShapeKind(Kind kind) { return kind == Kind::Mesh || kind == Kind::Instance; }

bool isLightKind(Kind kind) {
  return kind == Kind::DirectionalLight || kind == Kind::PointLight || kind == Kind::SpotLight ||
         kind == Kind::EnvironmentLight || kind == Kind::IESLight;
}

Registry::Registry() { resetDevices(); }

namespace {

// Set when the registry has been destroyed: the library is unloaded, or the
// process exits. A plain flag, so that it stays readable until the library
// is unmapped.
bool registryGone = false;

// The destructor body runs before the member is destroyed, so the flag is already set while the
// registry is being torn down.
struct RegistryHolder {
  Registry registry;
  ~RegistryHolder() { registryGone = true; }
};

}  // namespace

// Destroyed with the library, so that a host which unloads and loads the
// renderer again gets back what each load took. The render engines it
// registered stay loaded for the rest of the process: their thread pools
// must not outlive their code.
Registry* liveRegistry() {
  // The flag has to be tested before the static is touched: after destruction, holder would still
  // name the dead object.
  if (registryGone) return nullptr;
  static RegistryHolder holder;
  return &holder.registry;
}

// The fallback starts empty, apart from its device table, and is never deleted, so no exit-time
// destructor can pull it away from a late query.
Registry& registry() {
  if (Registry* live = liveRegistry()) return *live;
  // Only test queries made after the library began to unload get here.
  static Registry* late = new Registry();
  return *late;
}

void Registry::resetDevices() {
  devices.clear();
  const qel_uint gpus[] = {0x1, 0x2, 0x4, 0x8, 0x40, 0x80, 0x100, 0x200};
  int n = 0;
  // The number in the name counts positions in the list, not bits: flag 0x8 becomes GPU 3 and the
  // next flag, 0x40, becomes GPU 4.
  for (qel_uint flag : gpus) devices[flag] = Device{QEL_ERROR_UNSUPPORTED, "Stand-in GPU " + std::to_string(n++)};
  devices[QEL_CREATION_FLAGS_ENABLE_CPU] = Device{QEL_SUCCESS, "Stand-in CPU"};
}

// The returned pointer stays valid while other objects are created or erased, because std::map
// does not move its elements; it dangles once this object itself is destroyed.
Record* Registry::find(const void* handle) {
  auto it = objects_.find(toId(handle));
  return it == objects_.end() ? nullptr : &it->second;
}

Record& Registry::need(const void* handle, Kind kind) {
  Record* r = find(handle);
  if (!r || r->kind != kind) fail(QEL_ERROR_INVALID_OBJECT);
  return *r;
}

Record& Registry::needShape(const void* handle) {
  Record* r = find(handle);
  if (!r || !isShapeKind(r->kind)) fail(QEL_ERROR_INVALID_OBJECT);
  return *r;
}

Record& Registry::needLight(const void* handle) {
  Record* r = find(handle);
  if (!r || !isLightKind(r->kind)) fail(QEL_ERROR_INVALID_OBJECT);
  return *r;
}

Record* Registry::optional(const void* handle, Kind kind) {
  if (!handle) return nullptr;
  return &need(handle, kind);
}

// A context record is compared by its own id, so a context matches the objects created in it.
void Registry::sameContext(const Record& a, const Record& b) {
  Id ca = a.kind == Kind::Context ? a.id() : a.context();
  Id cb = b.kind == Kind::Context ? b.id() : b.context();
  require(ca == cb);
}

Record& Registry::create(Kind kind, Id context, Id owner) {
  std::uint64_t seq = nextSequence_++;
  // The sequence starts at 1, so the first object gets 0x51000 + 16 = 0x51010, and zero stays free
  // to mean no handle.
  Id id = kFirstId + seq * kIdStep;
  Record& r = objects_[id];
  r.kind = kind;
  r.sequence = seq;
  r.view.handle = toHandle(id);
  r.view.kind = kindName(kind);
  r.view.context = toHandle(context);
  r.view.owner = toHandle(owner);
  return r;
}

// With byContext set this gathers everything in the context, however deeply owned; otherwise only
// direct children. The result follows the map's order, which is creation order.
std::vector<Record*> Registry::ownedBy(Id owner, bool byContext) {
  std::vector<Record*> out;
  for (auto& [id, r] : objects_) {
    if (id == owner) continue;
    if (byContext ? r.context() == owner : r.owner() == owner) out.push_back(&r);
  }
  return out;
}

std::vector<Record*> Registry::all() {
  std::vector<Record*> out;
  out.reserve(objects_.size());
  for (auto& [id, r] : objects_) out.push_back(&r);
  return out;
}

void Registry::destroy(Id id, bool withOwner, bool dropReferences) {
  auto it = objects_.find(id);
  if (it == objects_.end()) return;
  Kind kind = it->second.kind;

  // Owned objects go first, newest first; each takes its own children along.
  std::vector<Id> children;
  if (kind == Kind::Context || kind == Kind::MaterialSystem || kind == Kind::SupportContext) {
    std::vector<Record*> owned = ownedBy(id, kind == Kind::Context);
    // Children with sequences 3, 4 and 5 are destroyed as 5, 4, 3.
    std::sort(owned.begin(), owned.end(), [](Record* a, Record* b) { return a->sequence > b->sequence; });
    // Ids are kept instead of pointers because destroying one child can take a later one along: a
    // support context's materials are also listed under the context. Such an id is then simply not
    // found, whereas a pointer would dangle.
    for (Record* r : owned) children.push_back(r->id());
  }
  // A context's objects can only be referred to by each other: when the whole
  // context goes, nothing is left to drop them from.
  bool childrenDrop = dropReferences && kind != Kind::Context;
  // Each scrub walks the whole registry, so skipping it for a context's children avoids one full
  // pass per object.
  for (Id child : children) destroy(child, true, childrenDrop);

  it = objects_.find(id);
  if (it == objects_.end()) return;
  // The nodes this one used lose a consumer.
  for (const auto& [name, in] : it->second.view.inputs)
    if (in.kind == "node")
      if (Record* used = find(in.handle); used && used->consumers > 0) --used->consumers;
  // Logged after the recursion, so children appear in the deletion log before their owner.
  deletions.push_back(qeltest::Deletion{toHandle(id), kindName(kind), withOwner});
  objects_.erase(it);
  // Runs after the erase, so the pass covers the surviving records only.
  if (dropReferences) scrub(id);
}

void Registry::scrub(Id id) {
  void* h = toHandle(id);
  for (auto& [oid, r] : objects_) {
    qeltest::Object& v = r.view;
    for (auto l = v.links.begin(); l != v.links.end();) {
      if (l->second == h) l = v.links.erase(l);
      else ++l;
    }
    for (auto& [name, list] : v.lists) list.erase(std::remove(list.begin(), list.end(), h), list.end());
    // Inputs are erased here without setInput: the consumer count they fed belonged to the
    // destroyed node and went with it.
    for (auto in = v.inputs.begin(); in != v.inputs.end();) {
      if (in->second.handle == h) in = v.inputs.erase(in);
      else ++in;
    }
    auto& na = v.nodeAttachments;
    na.erase(std::remove_if(na.begin(), na.end(), [h](const qeltest::NodeAttachment& a) { return a.node == h; }),
             na.end());
  }
}

void Registry::setInput(Record& node, const std::string& name, const qeltest::Input* in) {
  // The old node is released before the new one is counted, so setting the same node again goes
  // from 1 to 0 and back to 1. Inputs of another kind leave the counts alone.
  auto it = node.view.inputs.find(name);
  if (it != node.view.inputs.end() && it->second.kind == "node")
    if (Record* old = find(it->second.handle); old && old->consumers > 0) --old->consumers;
  if (!in) {
    if (it != node.view.inputs.end()) node.view.inputs.erase(it);
    return;
  }
  if (in->kind == "node")
    if (Record* used = find(in->handle)) ++used->consumers;
  node.view.inputs[name] = *in;
}

// The sequence counter is not reset, so handles from before stay stale. Logs, injections, devices
// and engines are kept.
void Registry::destroyAll() {
  objects_.clear();
}

void Registry::logCall(const char* function, qel_int status, bool isInjected) {
  calls.push_back(qeltest::Call{function, status, isInjected});
}

// The first entry for the function decides alone; later ones for the same function wait until it
// is used up. With skip 2 and times 1, two calls pass, the third gets the status and the entry is
// removed. An entry with times 0 is never removed.
bool Registry::injected(const char* function, qel_int* status) {
  for (auto it = injections.begin(); it != injections.end(); ++it) {
    if (it->function != function) continue;
    if (it->skip > 0) {
      --it->skip;
      return false;
    }
    *status = it->status;
    if (it->times > 0 && --it->times == 0) injections.erase(it);
    return true;
  }
  return false;
}

// Supports asking for the size first and the data second. The size is written before the buffer is
// checked, so a refused caller still learns what it needs: the text "abc" takes 4 bytes with its
// terminator, and a 3-byte buffer fails with *sizeRet already 4. With both pointers null, only an
// empty answer succeeds.
qel_int answerInfo(const void* source, std::size_t bytes, std::size_t size, void* data, std::size_t* sizeRet) {
  if (!data && !sizeRet) return bytes == 0 ? QEL_SUCCESS : QEL_ERROR_INVALID_PARAMETER;
  if (sizeRet) *sizeRet = bytes;
  if (!data) return QEL_SUCCESS;
  if (size < bytes) return QEL_ERROR_INVALID_PARAMETER;
  if (bytes) std::memcpy(data, source, bytes);
  return QEL_SUCCESS;
}

qel_int answerText(const std::string& text, std::size_t size, void* data, std::size_t* sizeRet) {
  return answerInfo(text.c_str(), text.size() + 1, size, data, sizeRet);
}

bool addToList(Record& r, const std::string& name, void* handle) {
  auto& list = r.view.lists[name];
  if (std::find(list.begin(), list.end(), handle) != list.end()) return false;
  list.push_back(handle);
  return true;
}

bool removeFromList(Record& r, const std::string& name, void* handle) {
  // Looked up with find, since operator[] would create an empty list. A list that loses its last
  // entry stays in the map, empty.
  auto it = r.view.lists.find(name);
  if (it == r.view.lists.end()) return false;
  auto& list = it->second;
  auto pos = std::find(list.begin(), list.end(), handle);
  if (pos == list.end()) return false;
  list.erase(pos);
  return true;
}

void setUint(Record& r, const std::string& name, qel_uint value) {
  // A fresh Param replaces the stored one whole, so a name that changes type keeps no value of the
  // old type.
  qeltest::Param p;
  p.type = "uint";
  p.u = value;
  r.view.params[name] = p;
}

void setFloats(Record& r, const std::string& name, std::vector<float> values) {
  qeltest::Param p;
  // The count alone names the type: one value gives "float", three give "float3", and an unlisted
  // count such as 5 gives "float5".
  switch (values.size()) {
    case 1: p.type = "float"; break;
    case 2: p.type = "float2"; break;
    case 3: p.type = "float3"; break;
    case 4: p.type = "float4"; break;
    case 16: p.type = "float16"; break;
    default: p.type = "float" + std::to_string(values.size()); break;
  }
  p.f = std::move(values);
  r.view.params[name] = p;
}

void setString(Record& r, const std::string& name, const std::string& value) {
  qeltest::Param p;
  p.type = "string";
  p.s = value;
  r.view.params[name] = p;
}

void setTransform(Record& r, qel_bool transpose, const qel_float* matrix) {
  require(matrix != nullptr);
  std::vector<float> m(matrix, matrix + 16);
  if (transpose) {
    // Reads from the caller's matrix and not from m, which is being overwritten. Element 12 of the
    // input, for example, lands in m[3]. The caller must supply 16 floats in either case.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m[i * 4 + j] = matrix[j * 4 + i];
  }
  setFloats(r, "transform", std::move(m));
}

}  // namespace qelsdk
