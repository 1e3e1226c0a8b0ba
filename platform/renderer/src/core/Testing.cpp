// The test interface of qel_testing.h.

#include <TolvanePelorin/qel_testing.h>

#include <algorithm>

#include "core/Registry.h"

namespace qeltest {

using qelsdk::Record;
using qelsdk::Registry;
using qelsdk::registry;

namespace {

// Returns copies of the views, ordered by sequence so the result does not depend on the order in
// which the registry lists its records. An empty kind selects all of them. The caller must already
// hold the registry mutex.
std::vector<Object> sortedViews(Registry& reg, const std::string& kind) {
  std::vector<Record*> all = reg.all();
  std::sort(all.begin(), all.end(), [](Record* a, Record* b) { return a->sequence < b->sequence; });
  std::vector<Object> out;
  for (Record* r : all)
    if (kind.empty() || r->view.kind == kind) out.push_back(r->view);
  return out;
}

}  // namespace

// Copies the stored arrays of a mesh while the lock is held, so the result stays valid after the
// mesh is gone. Returns false for unknown handles and for anything without mesh data, instances
// included, and then leaves out untouched. A null out just asks whether arrays exist.
bool meshArrays(const void* handle, MeshArrays* out) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  Record* r = reg.find(handle);
  if (!r || r->view.kind != "Mesh" || !r->mesh) return false;
  if (out) {
    const qelsdk::MeshData& m = *r->mesh;
    out->positions = m.positions;
    out->normals = m.normals;
    out->texcoords = m.texcoords;
    out->vertexIndices = m.vertexIndices;
    out->normalIndices = m.normalIndices;
    out->texcoordIndices = m.texcoordIndices;
    out->faceVertexCounts = m.faceVertexCounts;
  }
  return true;
}

bool isLive(const void* handle) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  return reg.find(handle) != nullptr;
}

// An unknown handle gives an empty string.
std::string kindOf(const void* handle) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  Record* r = reg.find(handle);
  return r ? r->view.kind : std::string();
}

// Hands out a snapshot: later changes to the object do not reach the copy. A null out only tests
// for existence.
bool object(const void* handle, Object* out) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  Record* r = reg.find(handle);
  if (!r) return false;
  if (out) *out = r->view;
  return true;
}

std::vector<Object> liveObjects(const std::string& kind) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  return sortedViews(reg, kind);
}

// Takes no lock itself, because liveObjects does and the mutex is a std::mutex, which one thread
// must not lock twice.
std::size_t liveCount(const std::string& kind) { return liveObjects(kind).size(); }

std::map<std::string, Param> globalParameters() {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  return reg.globals;
}

std::vector<Call> callLog() {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  return reg.calls;
}

// Counts exact matches of the function name since the log was last cleared.
std::size_t callCount(const std::string& function) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  return static_cast<std::size_t>(
      std::count_if(reg.calls.begin(), reg.calls.end(), [&](const Call& c) { return c.function == function; }));
}

void clearCallLog() {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  reg.calls.clear();
}

std::vector<Deletion> deletionLog() {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  return reg.deletions;
}

void clearDeletionLog() {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  reg.deletions.clear();
}

// Queues a status for calls of the named function. The nth call counts from 1, so nth = 3 is
// stored as skip = 2, and nth of 1 or less as skip = 0. A negative times becomes 0. Repeated
// requests add entries and do not replace earlier ones.
void injectStatus(const std::string& function, qel_int status, int nth, int times) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  Registry::Injection in;
  in.function = function;
  in.status = status;
  in.skip = nth > 1 ? nth - 1 : 0;
  in.times = times < 0 ? 0 : times;
  reg.injections.push_back(in);
}

void clearInjections() {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  reg.injections.clear();
}

// Adds the device, or replaces both status and name if the flag is already known.
void setDevice(qel_uint creationFlag, qel_int creationStatus, const std::string& name) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  reg.devices[creationFlag] = qelsdk::Device{creationStatus, name};
}

// Sets the status of every known device: success if its flag is in the mask, unsupported
// otherwise. Flags in the mask without a device entry are ignored, and names are kept.
void acceptDevices(qel_uint creationFlags) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  for (auto& [flag, device] : reg.devices)
    device.creationStatus = (creationFlags & flag) ? QEL_SUCCESS : QEL_ERROR_UNSUPPORTED;
}

std::string deviceName(qel_uint creationFlag) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  // Uses find and not operator[], which would add an empty device for an unknown flag.
  auto it = reg.devices.find(creationFlag);
  return it == reg.devices.end() ? std::string() : it->second.name;
}

// Passing QEL_SUCCESS removes the entry for the path; another status adds or overwrites it.
void failImageFile(const std::string& path, qel_int status) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  if (status == QEL_SUCCESS) reg.failingFiles.erase(path);
  else reg.failingFiles[path] = status;
}

// Brings the registry back to a clean start between tests, under a single lock. The logs are
// cleared after destroyAll, so entries made while objects are torn down do not survive into the
// next test.
void reset() {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  reg.destroyAll();
  reg.calls.clear();
  reg.deletions.clear();
  reg.injections.clear();
  reg.failingFiles.clear();
  reg.globals.clear();
  reg.resetDevices();
}

}  // namespace qeltest
