/*
 * Gives callers one process-wide handle on the simulated host: scenes, scripts, plug-ins, timers,
 * the log, dialogs and progress. The session keeps no state of its own here; its methods read and
 * change the state behind host() and detail::ui(), so a change made through one is seen by the
 * others. Log and idle queue are read under their mutexes. Work that was queued or timed runs when
 * a caller pumps it, through pumpTimers, drainIdle, processEvents or runEventLoop. A reset tears
 * things down in a fixed order, users before the nodes and plug-ins they depend on.
 */
#include <mayahost/Session.h>

#include <fstream>
#include <sstream>

#include <maya/MPxFileTranslator.h>
#include <maya/MPxRenderer.h>
#include <maya/MSceneMessage.h>
#include <mayahost/MaterialViewer.h>

#include "internal/Graph.h"
#include "internal/Host.h"
#include "internal/Plugins.h"
#include "internal/RenderViewQueue.h"
#include "internal/Swatches.h"
#include "internal/Textures.h"
#include "internal/Ui.h"
#include "internal/Viewport.h"

namespace mayahost {

using detail::host;

// Only the three listed kinds are wrapped, so a warning "low memory" reads "// Warning: low memory
// //". Other kinds, printed text among them, pass unchanged, and no line break is added here.
std::string LogEntry::formatted() const {
  switch (kind) {
    case LogKind::Warning: return "// Warning: " + text + " //";
    case LogKind::Error: return "// Error: " + text + " //";
    case LogKind::Result: return "// Result: " + text + " //";
    default: return text;
  }
}

Session::Session() = default;
Session::~Session() = default;

Session& Session::current() {
  // Allocated once and never deleted, so the session can still be used while other static objects
  // are destroyed at process end.
  static Session* s = new Session();
  host();  // the host state exists from the first use of the session
  static const bool located = !mayaLocation().empty();  // MAYA_LOCATION named, as the launcher does
  (void)located;
  return *s;
}

void Session::reset() {
  detail::resetViewport();  // the overrides go before the nodes they draw
  detail::resetSwatches();  // the renderers go before the plug-ins that made them
  host().resetAll();
  detail::releaseAbandonedTextures();  // after the plug-ins that held them
  detail::resetUi();
  detail::resetRenderView();
}

mel::Interpreter& Session::interpreter() { return host().interpreter(); }

// The mode is stored before the window is made. Going back to batch only changes the mode; a
// window that already exists is not removed here.
void Session::setMode(MGlobal::MMayaState mode) {
  host().mode = mode;
  // The interface comes with its main window and progress bar.
  if (mode != MGlobal::kBatch) detail::ensureMainWindow(host());
}
MGlobal::MMayaState Session::mode() const { return static_cast<MGlobal::MMayaState>(host().mode.load()); }

void Session::newScene() { detail::newScene(host()); }

bool Session::openScene(const std::string& path, std::string* error) {
  return detail::openScene(host(), path, error);
}

std::string Session::sceneName() const { return host().sceneName; }
bool Session::isReadingFile() const { return host().readingFile; }

void Session::setFileWritesAllowed(bool allowed) { host().fileWritesAllowed = allowed; }

MelResult Session::runMel(const std::string& source, const std::string& sourceName) {
  return host().runMel(source, sourceName);
}

MelResult Session::runMelFile(const std::string& path) {
  // Binary mode passes the script's bytes on unchanged, line endings included.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A file that cannot be opened gives a failed result and a log entry, and no script runs.
    MelResult r;
    r.ok = false;
    r.error = "Cannot open file \"" + path + "\"";
    host().append(LogKind::Error, r.error);
    return r;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // The path serves as the source name, in the place where runMel takes its caller's own.
  return host().runMel(ss.str(), path);
}

bool Session::loadPlugin(const std::string& pathOrName, std::string* error) {
  std::string e;
  bool ok = detail::loadPlugin(host(), pathOrName, &e);
  if (!ok) host().append(LogKind::Error, e);
  // Written on success as well, so a message left in the caller's string from an earlier call is
  // replaced. Callers should judge by the return value.
  if (error) *error = e;
  return ok;
}

bool Session::unloadPlugin(const std::string& name, bool force, std::string* error) {
  std::string e;
  bool ok = detail::unloadPlugin(host(), name, force, &e);
  if (!ok) host().append(LogKind::Error, e);
  if (error) *error = e;
  return ok;
}

bool Session::isPluginLoaded(const std::string& name) const { return detail::findPlugin(host(), name) != nullptr; }

std::vector<std::string> Session::loadedPlugins() const {
  std::vector<std::string> out;
  // The names are copied, so the list stays valid when a plug-in is unloaded later, but it does
  // not follow such changes.
  for (const auto& p : host().plugins) out.push_back(p->name);
  return out;
}

std::string Session::pluginFilePath(const std::string& name) const {
  auto* p = detail::findPlugin(host(), name);
  // An empty string means that no loaded plug-in has this name.
  return p ? p->path : std::string();
}

std::vector<std::string> Session::leaks() const { return host().leaks; }
void Session::clearLeaks() { host().leaks.clear(); }

void Session::addPluginSearchPath(const std::string& folder) { host().extraPluginPath.push_back(folder); }
std::vector<std::string> Session::pluginSearchPath() const { return detail::pluginSearchPath(host()); }
std::string Session::findPluginFile(const std::string& name) const { return detail::findPluginFile(host(), name); }

std::vector<std::string> Session::scriptFolders() const { return host().scriptFolders; }
void Session::addScriptFolder(const std::string& folder) { detail::addScriptFolder(host(), folder); }

int Session::pumpTimers() { return host().pumpTimersOnce(); }
int Session::pumpTimersFor(double seconds) { return host().pumpTimersFor(seconds); }
int Session::drainIdle() { return host().drainIdle(); }
int Session::runEventLoop(const std::function<bool()>& done) { return host().runEventLoop(done); }

std::size_t Session::idleQueueSize() const {
  std::lock_guard<std::mutex> lock(host().idleMutex);
  return host().idle.size();
}

int Session::idleFailures() const { return host().idleFailures; }

int Session::processEvents() {
  // Timers run before the idle queue, so idle work that a timer callback adds is handled in the
  // same call. The result is the sum of both counts.
  int n = host().pumpTimersOnce();
  return n + host().drainIdle();
}

double Session::simulatedTime() const { return host().simTime; }

void Session::exit() {
  auto& h = host();
  // The exchange sets the flag and tells whether it was set before, so the exit callbacks fire
  // once even when two threads call. As the flag is set first, hasExited is already true inside
  // those callbacks, and a nested exit returns at once.
  if (h.exited.exchange(true)) return;
  h.fireScene(MSceneMessage::kMayaExiting);
}

bool Session::hasExited() const { return host().exited; }

void Session::appendLog(LogKind kind, const std::string& text) { host().append(kind, text); }

// Returns a copy made under the lock. logText and logContains walk such a copy, so they hold no
// lock while they build or search text.
std::vector<LogEntry> Session::log() const {
  std::lock_guard<std::mutex> lock(host().logMutex);
  return host().log;
}

std::string Session::logText() const {
  std::string out;
  // Printed text brings its own line breaks and is joined as it is; the other kinds are formatted
  // and end with a line break.
  for (const auto& e : log()) out += e.kind == LogKind::Print ? e.text : e.formatted() + "\n";
  return out;
}

// Looks in both the bare and the formatted text, so "low memory" and "// Warning: low" both find
// the same warning. A text that spans two entries is not found.
bool Session::logContains(const std::string& text) const {
  for (const auto& e : log())
    if (e.text.find(text) != std::string::npos || e.formatted().find(text) != std::string::npos) return true;
  return false;
}

void Session::clearLog() {
  std::lock_guard<std::mutex> lock(host().logMutex);
  host().log.clear();
}

void Session::setLogListener(std::function<void(const LogEntry&)> listener) {
  std::lock_guard<std::mutex> lock(host().logMutex);
  host().logListener = std::move(listener);
}

void Session::queueDialogAnswer(const std::string& answer) { host().dialogAnswers.push_back(answer); }
std::vector<DialogRecord> Session::dialogs() const { return host().dialogs; }
// Also drops the answers still queued, so none of them is left for a later dialog.
void Session::clearDialogs() {
  host().dialogs.clear();
  host().dialogAnswers.clear();
}

std::vector<ProgressState> Session::progressHistory() const { return host().progressHistory; }
ProgressState Session::progressWindow() const { return host().progress; }
void Session::pressEscape() { detail::ui().escapePressed = true; }

void Session::holdEscape(bool held) { detail::ui().escapeHeld = held; }

void Session::pressEscapeAtQuery(int n) {
  // The target is an absolute count: after 4 queries, n = 3 stores 7. For n of 0 or less, -1
  // replaces any earlier target.
  detail::ui().escapeAtQuery = n > 0 ? detail::ui().interruptQueries + n : -1;
}

int Session::interruptQueries() const { return detail::ui().interruptQueries; }

void Session::setProgressCancelAfter(int updates) {
  host().progressCancelAfter = updates;
  // The count restarts, so updates made before this call do not count towards the new limit.
  host().progressUpdates = 0;
}

std::vector<std::string> Session::rendererNames() const {
  std::vector<std::string> out;
  for (const auto& [name, rec] : host().renderers) out.push_back(name);
  return out;
}

// The renderer is created on the first request and kept in the host's record, so later calls
// return the same object. The record owns it: callers must not delete the pointer or keep it past
// the record's life. Null means an unknown name or an entry without a creator.
MPxRenderer* Session::renderer(const std::string& name) {
  auto& r = host().renderers;
  auto it = r.find(name);
  if (it == r.end() || !it->second.creator) return nullptr;
  // The creator's result is cast straight to MPxRenderer, so it must really point to one. The
  // deleter is stored along with it and deletes through that base type.
  if (!it->second.instance)
    it->second.instance = {static_cast<MPxRenderer*>(it->second.creator()), [](MPxRenderer* p) { delete p; }};
  return it->second.instance.get();
}

std::vector<std::string> Session::fileTranslatorNames() const {
  std::vector<std::string> out;
  for (const auto& [name, rec] : host().translators) out.push_back(name);
  return out;
}

// Works like renderer: one instance for each name, made on first use and owned by the host's
// record, so state held in a translator carries over between calls.
MPxFileTranslator* Session::fileTranslator(const std::string& name) {
  auto& t = host().translators;
  auto it = t.find(name);
  if (it == t.end() || !it->second.creator) return nullptr;
  if (!it->second.instance)
    it->second.instance = {static_cast<MPxFileTranslator*>(it->second.creator()),
                           [](MPxFileTranslator* p) { delete p; }};
  return it->second.instance.get();
}

std::size_t Session::callbackCount() const { return host().callbacks.size(); }

// Timers are kept among the other callbacks, so this number is a part of callbackCount and not an
// addition to it.
std::size_t Session::timerCount() const {
  std::size_t n = 0;
  for (const auto& [id, rec] : host().callbacks)
    if (rec.kind == detail::CallbackKind::Timer) ++n;
  return n;
}

}  // namespace mayahost
