#pragma once
// The host session: the one process-wide host that tests and the mayahost
// program drive. It owns the scene, the MEL interpreter and command table,
// the loaded plug-ins, the Script Editor log, the timers and the idle queue.
//
// Everything here runs on the main thread, except the members marked
// thread-safe (the log and the idle queue), which a render thread may use.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <maya/MGlobal.h>
#include <maya/MTypes.h>

#include "mel/Value.h"

class MPxRenderer;
class MPxFileTranslator;

namespace mel {
class Interpreter;
}

namespace mayahost {

enum class LogKind { Info, Warning, Error, Result, Print };

struct OPENMAYA_EXPORT LogEntry {
  LogKind kind = LogKind::Info;
  std::string text;
  // The line as the host prints it: "// Warning: text //", "// Error: text //",
  // "// Result: text //"; info and print text as it is.
  std::string formatted() const;
};

struct MelResult {
  bool ok = true;
  mel::Value value;   // the value of the last statement
  std::string error;  // "line N: message" when !ok
};

// A confirmDialog as it was asked and answered.
struct DialogRecord {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
  std::string defaultButton;
  std::string cancelButton;
  std::string dismissString;
  std::string answer;
};

// The progress window's state after each progressWindow call.
struct ProgressState {
  bool open = false;
  std::string title;
  std::string status;
  int progress = 0;
  int minValue = 0;
  int maxValue = 100;
  bool interruptable = false;
  bool cancelled = false;
};

class OPENMAYA_EXPORT Session {
 public:
  static Session& current();

  // A fresh session for tests: every plug-in unloaded (forced), an empty
  // scene (no messages fired), no callbacks or timers, an empty log and idle
  // queue, no option variables, no dialogs, batch mode.
  void reset();

  // The command table shared by MEL and Python.
  mel::Interpreter& interpreter();

  // What MGlobal::mayaState answers.
  void setMode(MGlobal::MMayaState mode);
  MGlobal::MMayaState mode() const;
  bool isBatch() const { return mode() == MGlobal::kBatch; }

  // Scenes. newScene fires kBeforeNew and kAfterNew. openScene clears the
  // scene and sources the file (a scene file is MEL), firing kBeforeOpen and
  // kAfterOpen; false with the error when it cannot be read.
  void newScene();
  bool openScene(const std::string& path, std::string* error = nullptr);
  std::string sceneName() const;
  bool isReadingFile() const;
  // Whether commands may write files (file -save, -exportAll ...): off for
  // sessions that read untrusted scenes, such as the .ma fuzzer. Reset turns
  // it back on.
  void setFileWritesAllowed(bool allowed);

  // MEL. Errors are also written to the log as the host does.
  MelResult runMel(const std::string& source, const std::string& sourceName = std::string());
  MelResult runMelFile(const std::string& path);

  // Plug-in modules: by path, or by name (with or without ".so") found on the
  // search path. Errors go to the log and into *error.
  bool loadPlugin(const std::string& pathOrName, std::string* error = nullptr);
  // Refuses while nodes of the plug-in's types exist, unless forced: forcing
  // turns those nodes into "unknown" nodes.
  bool unloadPlugin(const std::string& name, bool force = false, std::string* error = nullptr);
  bool isPluginLoaded(const std::string& name) const;
  std::vector<std::string> loadedPlugins() const;
  std::string pluginFilePath(const std::string& name) const;
  // Registrations that a plug-in left behind (after a failed load or an
  // unload), removed by the session: "command foo", "node type bar",
  // "callback 12", "renderer R", "file translator T".
  std::vector<std::string> leaks() const;
  void clearLeaks();

  // The plug-in search path: MAYA_PLUG_IN_PATH (':'-separated) then added folders.
  void addPluginSearchPath(const std::string& folder);
  std::vector<std::string> pluginSearchPath() const;
  std::string findPluginFile(const std::string& name) const;  // "" when not found

  // Script folders: MAYA_SCRIPT_PATH and the scripts/ folder beside each
  // loaded plug-in's plug-ins/ folder. Also the MEL script path.
  std::vector<std::string> scriptFolders() const;
  void addScriptFolder(const std::string& folder);

  // Events. pumpTimers calls each registered timer once; pumpTimersFor runs
  // the timers for that many simulated seconds, each as often as its period
  // fits. drainIdle runs what is queued now (what those commands queue runs
  // in the next drain). processEvents does both. Each returns the calls made.
  int pumpTimers();
  int pumpTimersFor(double seconds);
  // The host waiting for the user: runs the timers at their periods by the
  // wall clock, sleeping in between, until done() is true (checked at least
  // every 10 ms). The simulated time advances by each period run.
  int runEventLoop(const std::function<bool()>& done);
  int drainIdle();
  std::size_t idleQueueSize() const;  // thread-safe
  int idleFailures() const;           // idle commands that failed since the reset
  int processEvents();
  double simulatedTime() const;

  // Fires kMayaExiting (once).
  void exit();
  bool hasExited() const;

  // The Script Editor log (thread-safe).
  void appendLog(LogKind kind, const std::string& text);
  std::vector<LogEntry> log() const;
  // Formatted lines, each ending in '\n'; printed text as it is (it carries its own line ends).
  std::string logText() const;
  bool logContains(const std::string& text) const;
  void clearLog();
  // Called for each new entry as it is written (mayahost prints them), on the
  // writing thread and under the log's lock: it must not write to the log.
  void setLogListener(std::function<void(const LogEntry&)> listener);

  // Dialogs: answers given in order to the next confirmDialogs; without one
  // the dialog answers its default button. Every dialog is recorded.
  void queueDialogAnswer(const std::string& answer);
  std::vector<DialogRecord> dialogs() const;
  void clearDialogs();

  // The progress window: its state after each call, and a scripted cancel
  // (report cancelled once this many progress updates have been made; -1 never).
  std::vector<ProgressState> progressHistory() const;
  ProgressState progressWindow() const;
  void setProgressCancelAfter(int updates);

  // The Esc key, as the user presses it: it interrupts the running
  // interruptable main progress bar (progressBar -q -isCancelled) and
  // MComputation, and stays pressed until the progress or the computation it
  // interrupted ends; pressed while nothing runs, it waits for the next one.
  // pressEscapeAtQuery presses it as the nth interrupt query from now is
  // made (0 or less: never); interruptQueries counts the queries made since
  // the reset.
  void pressEscape();
  void pressEscapeAtQuery(int n);
  // Esc held down: every interrupt query reports it, whatever ends, until
  // it is released.
  void holdEscape(bool held);
  int interruptQueries() const;

  // Renderers and file translators registered by plug-ins. The session makes
  // one instance of each on first request and deletes it on deregistration.
  std::vector<std::string> rendererNames() const;
  MPxRenderer* renderer(const std::string& name);
  std::vector<std::string> fileTranslatorNames() const;
  MPxFileTranslator* fileTranslator(const std::string& name);

  // Counts for tests.
  std::size_t callbackCount() const;
  std::size_t timerCount() const;

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

 private:
  Session();
  ~Session();
};

}  // namespace mayahost
