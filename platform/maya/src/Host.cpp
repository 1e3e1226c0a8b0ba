/*
 * Holds the one process-wide host session: its log, MEL interpreter, callbacks, connection index,
 * timers, idle queue and reset. A callback is stored by id in one map, with side indexes by node,
 * for whole-graph watchers and for timers, and adding or removing it must change them together.
 * Timers run either on the simulated clock simTime or, in runEventLoop, on real time, and both
 * reach the plug-in through callTimer. Commands go through the interpreter, whose output returns
 * to the shared log. Functions that call out work from copied ids or items, since the called code
 * may change the tables.
 */
#include "internal/Host.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <sstream>
#include <thread>

#include <maya/MSceneMessage.h>
#include <maya/MTime.h>
#include <mayahost/Testing.h>

#include "internal/MaReader.h"
#include "internal/RenderViewQueue.h"

#ifdef MAYAHOST_HAVE_MEL
#include "mel/Interpreter.h"
#endif

namespace mayahost {
namespace detail {

void registerBuiltinTypes(Host& h);
void registerBuiltinCommands(Host& h);
void unloadAllPlugins(Host& h);

// A ":"-separated search path, empty entries dropped.
std::vector<std::string> splitPath(const char* value) {
  // A null value gives an empty list, so a getenv result can be passed straight in. For example
  // "a::b" gives "a" and "b".
  std::vector<std::string> out;
  if (!value) return out;
  std::stringstream ss(value);
  std::string item;
  while (std::getline(ss, item, ':'))
    if (!item.empty()) out.push_back(item);
  return out;
}


namespace {
// Set only while the constructor runs. Without it, a call to host() from inside the constructor
// would re-enter the initialisation of the static below, which C++ leaves undefined.
Host* constructing = nullptr;
}

Host& host() {
  // Never destroyed: plug-ins may still hold callbacks at process exit. While
  // it is being made (the default nodes), calls back into host() see it.
  if (constructing) return *constructing;
  static Host* h = new Host();
  return *h;
}

Host::Host() {
  constructing = this;
#ifdef MAYAHOST_HAVE_MEL
  interp = std::make_unique<mel::Interpreter>();
  interp->setOutput([this](mel::Severity s, const std::string& text) {
    switch (s) {
      case mel::Severity::Info: append(LogKind::Info, text); break;
      case mel::Severity::Warning: append(LogKind::Warning, text); break;
      case mel::Severity::Error: append(LogKind::Error, text); break;
      case mel::Severity::Print: append(LogKind::Print, text); break;
    }
  });
#endif
  registerBuiltinTypes(*this);
#ifdef MAYAHOST_HAVE_MEL
  registerBuiltinCommands(*this);
#endif
  for (const auto& f : splitPath(std::getenv("MAYA_SCRIPT_PATH"))) scriptFolders.push_back(f);
#ifdef MAYAHOST_HAVE_MEL
  interp->setScriptPath(scriptFolders);
  // source of a .ma file reads it as file -i does.
  interp->setSceneFileReader([this](const std::string& path, std::string& error) {
    MaReadContext ctx;
    // A file sourced while another is being read becomes its child, so its depth is one more than
    // that reader's.
    ctx.parent = fileReader;
    if (ctx.parent) ctx.depth = ctx.parent->depth + 1;
    // The read is counted on the root reader, so sibling and nested files share one budget. The
    // count goes up only when the depth test passes and a reader is active; the read that takes it
    // past the limit is refused.
    if (ctx.depth > kMaxReferenceDepth || (fileReader && ++fileReader->root().referencesRead > kMaxReferencesPerRead)) {
      error = "Scene files nest too deep, or too many are read, at " + path;
      return false;
    }
    return readMaFile(*this, path, ctx, &error);
  });
#endif
  createDefaultNodes();
  constructing = nullptr;
}

// Defined here because destroying the interpreter's unique_ptr needs its complete type, which this
// file includes.
Host::~Host() = default;

void Host::resetUnits() {
  linearUnit = "centimeter";
  angleUnit = "degree";
  timeUnit = MTime::kFilm;
}

void Host::append(LogKind kind, const std::string& text) {
  // The listener is called with logMutex held, so it sees entries in order. It must not call
  // append itself, because std::mutex is not recursive.
  std::lock_guard<std::mutex> lock(logMutex);
  log.push_back({kind, text});
  if (logListener) logListener(log.back());
}

mel::Interpreter& Host::interpreter() {
#ifdef MAYAHOST_HAVE_MEL
  return *interp;
#else
  // There is no object to refer to without MEL. execute and runMel report an error instead, so
  // they are the ones to call when MEL may be absent.
  std::abort();
#endif
}

bool Host::execute(const std::string& command, bool display, mel::Value* result) {
#ifdef MAYAHOST_HAVE_MEL
  if (display) append(LogKind::Print, command + "\n");
  mel::Interpreter::Result r = interp->eval(command);
  // Written even when the evaluation failed, so callers must look at the return value first.
  // Without MEL the result is left untouched.
  if (result) *result = r.value;
  if (r.ok && display && !r.value.isVoid()) append(LogKind::Result, r.value.toDisplayString());
  return r.ok;
#else
  (void)display;
  (void)result;
  append(LogKind::Error, "MEL is not available in this session: " + command);
  return false;
#endif
}

// Unlike execute, this neither echoes the source nor logs the value; the caller gets value and
// error in the returned struct.
MelResult Host::runMel(const std::string& source, const std::string& sourceName) {
  MelResult out;
#ifdef MAYAHOST_HAVE_MEL
  mel::Interpreter::Result r = interp->eval(source, sourceName);
  out.ok = r.ok;
  out.value = r.value;
  out.error = r.error;
#else
  (void)sourceName;
  out.ok = false;
  out.error = "MEL is not available in this session";
  append(LogKind::Error, out.error);
#endif
  return out;
}

MCallbackId Host::addCallback(CallbackRec rec) {
  // Any id already in the record is overwritten. Ids start from 1 after a reset, which lets 0
  // stand for no callback.
  rec.id = nextCallbackId++;
  MCallbackId id = rec.id;
  if (rec.kind == CallbackKind::Node) {
    if (!rec.path.empty()) {
      // A callback on a path is indexed under the node of each path entry, so a lookup on any of
      // them finds it.
      for (const auto& o : rec.path) callbacksByNode[nodeOf(o).get()].insert(id);
    } else if (auto n = rec.node.lock()) {
      callbacksByNode[n.get()].insert(id);
    } else {
      graphCallbacks.insert(id);
    }
  }
  if (rec.kind == CallbackKind::Timer) timerCallbacks.insert(id);
  // Moved in last, since the indexing above still reads the record.
  callbacks.emplace(id, std::move(rec));
  return id;
}

// Undoes addCallback. An unknown id returns false and changes nothing, so removing the same id
// twice does no harm.
bool Host::removeCallback(MCallbackId id) {
  auto it = callbacks.find(id);
  if (it == callbacks.end()) return false;
  const CallbackRec& rec = it->second;
  auto unindex = [&](const NodeData* n) {
    auto found = callbacksByNode.find(n);
    if (found == callbacksByNode.end()) return;
    found->second.erase(id);
    if (found->second.empty()) callbacksByNode.erase(found);
  };
  if (rec.kind == CallbackKind::Node) {
    for (const auto& o : rec.path) unindex(nodeOf(o).get());
    if (auto n = rec.node.lock()) unindex(n.get());
    graphCallbacks.erase(id);
  }
  timerCallbacks.erase(id);
  // Erased last, because rec is a reference into this entry.
  callbacks.erase(it);
  return true;
}

// The reference points into the index, and removing the node's last callback destroys that set.
// Copy the ids before calling anything that may remove one.
const std::set<MCallbackId>& Host::callbacksOn(const NodeData* node) const {
  static const std::set<MCallbackId> none;
  auto it = callbacksByNode.find(node);
  return it == callbacksByNode.end() ? none : it->second;
}

// The index holds positions in connections, not pointers. With A to B at 0 and A to C at 1, source
// A maps to 0 and 1, and destination C to 1. Erasing or reordering connections shifts positions,
// so the index must then be marked stale.
void Host::rebuildConnectionIndex() const {
  connectionsBySource.clear();
  connectionsByDestination.clear();
  for (size_t i = 0; i < connections.size(); ++i) {
    connectionsBySource[connections[i].src.node.get()].push_back(i);
    connectionsByDestination[connections[i].dst.node.get()].push_back(i);
  }
  connectionIndexStale = false;
}

// Call this after the new connection has been put at the back of connections. A current index is
// extended in place; a stale one is left for the next lookup to rebuild.
void Host::connectionAdded() {
  ++graphEdits;
  if (connectionIndexStale || connections.empty()) {
    connectionIndexStale = true;
    return;
  }
  const size_t i = connections.size() - 1;
  connectionsBySource[connections[i].src.node.get()].push_back(i);
  connectionsByDestination[connections[i].dst.node.get()].push_back(i);
}

const std::vector<size_t>& Host::connectionsFrom(const NodeData* node) const {
  static const std::vector<size_t> none;
  if (connectionIndexStale) rebuildConnectionIndex();
  auto it = connectionsBySource.find(node);
  return it == connectionsBySource.end() ? none : it->second;
}

const std::vector<size_t>& Host::connectionsInto(const NodeData* node) const {
  static const std::vector<size_t> none;
  if (connectionIndexStale) rebuildConnectionIndex();
  auto it = connectionsByDestination.find(node);
  return it == connectionsByDestination.end() ? none : it->second;
}

void Host::fireScene(int message) {
  // A snapshot of the ids: a callback may remove itself or others.
  std::vector<MCallbackId> ids;
  for (const auto& [id, rec] : callbacks)
    if (rec.kind == CallbackKind::Scene && rec.message == message) ids.push_back(id);
  for (MCallbackId id : ids) {
    auto it = callbacks.find(id);
    if (it == callbacks.end()) continue;
    // Copied out before the call, because the callback may remove its own record and leave the
    // iterator invalid.
    MMessage::MBasicFunction fn = it->second.basic;
    void* data = it->second.clientData;
    // Saved and restored, not zeroed, so that a callback which fires others gets its own id back
    // afterwards.
    MCallbackId saved = currentCallback;
    currentCallback = id;
    try {
      fn(data);
    } catch (const std::exception& e) {
      append(LogKind::Error, std::string("Exception in a scene callback: ") + e.what());
    } catch (...) {
      append(LogKind::Error, "Exception in a scene callback");
    }
    currentCallback = saved;
  }
}

void Host::callTimer(MCallbackId id, float elapsed) {
  auto it = callbacks.find(id);
  if (it == callbacks.end()) return;
  MMessage::MElapsedTimeFunction fn = it->second.timer;
  void* data = it->second.clientData;
  float last = it->second.lastElapsed;
  it->second.lastElapsed = elapsed;
  it->second.lastCall = simTime;
  MCallbackId saved = currentCallback;
  currentCallback = id;
  try {
    fn(elapsed, last, data);
  } catch (const std::exception& e) {
    append(LogKind::Error, std::string("Exception in a timer callback: ") + e.what());
  } catch (...) {
    append(LogKind::Error, "Exception in a timer callback");
  }
  currentCallback = saved;
}

// Calls each timer once, whether due or not, and leaves simTime alone. The elapsed time passed is
// the timer's period.
int Host::pumpTimersOnce() {
  const std::vector<MCallbackId> ids(timerCallbacks.begin(), timerCallbacks.end());
  int calls = 0;
  for (MCallbackId id : ids) {
    auto it = callbacks.find(id);
    if (it == callbacks.end()) continue;
    it->second.nextDue = simTime + it->second.period;
    callTimer(id, it->second.period);
    ++calls;
  }
  return calls;
}

// Steps simTime from one due timer to the next. A timer due at 0.5 with period 0.5, pumped for 1
// second from time 0, fires at 0.5 and 1.0, giving 2 calls. Negative seconds count as 0, which
// still fires timers already due.
int Host::pumpTimersFor(double seconds) {
  const double end = simTime + (seconds > 0 ? seconds : 0);
  const int maxCalls = 1000000;
  int calls = 0;
  while (calls < maxCalls) {
    // The timer due first (ties in id order).
    MCallbackId next = 0;
    double due = 0;
    for (MCallbackId id : timerCallbacks) {
      const CallbackRec& rec = callbacks.at(id);
      if (next == 0 || rec.nextDue < due) {
        next = id;
        due = rec.nextDue;
      }
    }
    // The small tolerance absorbs rounding in due times built up by repeated addition.
    if (next == 0 || due > end + 1e-9) break;
    // The clock never moves back here: an overdue timer fires at the current time.
    if (due > simTime) simTime = due;
    auto it = callbacks.find(next);
    float elapsed = static_cast<float>(simTime - it->second.lastCall);
    // A zero period still advances, so the loop ends.
    it->second.nextDue = simTime + (it->second.period > 0 ? it->second.period : 1e-3);
    callTimer(next, elapsed);
    ++calls;
  }
  simTime = end > simTime ? end : simTime;
  return calls;
}

int Host::runEventLoop(const std::function<bool()>& done) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  auto now = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  // Each timer's next due moment, on this loop's own clock.
  std::map<MCallbackId, double> due;
  int calls = 0;
  while (!done()) {
    // With no timers, done is asked about every 10 ms. With timers, the sleep lasts until the
    // earliest one is due.
    double nextDue = now() + 0.01;
    MCallbackId next = 0;
    for (MCallbackId id : timerCallbacks) {
      const CallbackRec& rec = callbacks.at(id);
      auto found = due.emplace(id, rec.period).first;
      if (next == 0 || found->second < nextDue) {
        next = id;
        nextDue = found->second;
      }
    }
    const double wait = nextDue - now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    // done is asked again after the sleep, so no timer fires once it has turned true.
    if (next == 0 || done()) continue;
    auto it = callbacks.find(next);
    if (it == callbacks.end()) continue;
    const float period = it->second.period;
    // A zero period still advances, so the loop sleeps a little.
    due[next] = now() + (period > 0 ? period : 1e-3);
    simTime += period;
    callTimer(next, period);
    ++calls;
  }
  return calls;
}

int Host::drainIdle() {
  // Updates the render thread made to the Render View are shown first, as
  // the host's event loop handles posted window updates before idle work.
  deliverRenderViewUpdates();
  std::deque<IdleItem> items;
  {
    std::lock_guard<std::mutex> lock(idleMutex);
    // Swapped out under the lock so the commands run without it. Anything they queue waits for the
    // next drain.
    items.swap(idle);
  }
  int n = 0;
  for (const auto& item : items) {
    if (!execute(item.command, item.display, nullptr)) ++idleFailures;
    ++n;
  }
  return n;
}

void Host::resetAll() {
  unloadAllPlugins(*this);
  testing::clearMeshQueryFaults();
  callbacks.clear();
  timerCallbacks.clear();
  callbacksByNode.clear();
  graphCallbacks.clear();
  // Ids are reused from here on, so an id kept from before the reset may name a different
  // callback.
  nextCallbackId = 1;
  currentCallback = 0;
  simTime = 0;
  {
    std::lock_guard<std::mutex> lock(idleMutex);
    idle.clear();
  }
  idleFailures = 0;
  resetScene();
  for (auto it = types.begin(); it != types.end();) it = it->second->generic ? types.erase(it) : std::next(it);
  createDefaultNodes();
  optionVars.clear();
  dialogAnswers.clear();
  dialogs.clear();
  progressHistory.clear();
  progress = ProgressState();
  progressUpdates = 0;
  progressCancelAfter = -1;
  leaks.clear();
  extraPluginPath.clear();
  workspaceRoot.clear();
  fileRules.clear();
  mode = MGlobal::kBatch;
  exited = false;
  readingFile = false;
  openingFile = false;
  currentFrame = minFrame = 1;
  maxFrame = 120;
  sceneName.clear();
  resetUnits();
  fileWritesAllowed = true;
  apiVersion = MAYA_API_VERSION;
#ifdef MAYAHOST_HAVE_MEL
  interp->resetState();
#endif
  {
    // The log is cleared last, so messages logged by the reset steps above go too.
    std::lock_guard<std::mutex> lock(logMutex);
    log.clear();
  }
}

std::string moduleOf(void* function) {
  Dl_info info;
  // dladdr returns 0 when no loaded module contains the address; that case and a null function
  // both give an empty string.
  if (function && dladdr(function, &info) && info.dli_fname) return info.dli_fname;
  return std::string();
}

}  // namespace detail
}  // namespace mayahost
