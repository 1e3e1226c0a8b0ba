#pragma once
// The state of the one host session. Internal to the host library; the
// public face is mayahost::Session.

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <maya/MGlobal.h>
#include <maya/MMessage.h>
#include <maya/MSelectionList.h>
#include <mayahost/Session.h>

#include "internal/ObjectData.h"
#include "mel/Value.h"

class MPxCommand;
class MSyntax;

namespace mel {
class Interpreter;
}

namespace mayahost {
namespace detail {

// A ":"-separated search path (MAYA_PLUG_IN_PATH, MAYA_SCRIPT_PATH), empty
// entries dropped.
std::vector<std::string> splitPath(const char* value);

struct PlugRef {
  NodePtr node;
  const AttributeData* attr = nullptr;
  std::vector<int> indices;
  bool operator==(const PlugRef& o) const {
    return node == o.node && attr == o.attr && indices == o.indices;
  }
};

struct Connection {
  PlugRef src;
  PlugRef dst;
  std::string reference;  // the reference node whose file made it ("" for the scene's own)
};

enum class CallbackKind { Scene, Timer, Node, Ui };

// What a CallbackKind::Ui callback listens to (its message field).
enum UiMessageKind { kUiViewDestroyed = 1, kUiPostRender, kUiRendererChanged, kUiOverrideChanged, kUiCameraChanged };

// What a CallbackKind::Node callback listens to (its message field).
enum NodeMessageKind {
  kAttrChangedMsg = 1,
  kAttrAddedRemovedMsg,
  kNodeDirtyMsg,
  kNodeDirtyPlugMsg,
  kNameChangedMsg,
  kPreRemovalMsg,
  kNodeAddedMsg,
  kNodeRemovedMsg,
  kConnectionMsg,
  kWorldMatrixMsg
};

struct CallbackRec {
  MCallbackId id = 0;
  CallbackKind kind = CallbackKind::Scene;
  int message = 0;
  void* function = nullptr;  // for finding the module that owns it
  MMessage::MBasicFunction basic = nullptr;
  MMessage::MElapsedTimeFunction timer = nullptr;
  std::function<void()> generic;  // node messages and other shapes
  void* clientData = nullptr;
  float period = 0;
  double nextDue = 0;
  double lastCall = 0;
  float lastElapsed = 0;
  std::weak_ptr<NodeData> node;
  std::string typeFilter;     // node added/removed: a type name, "dependNode" for all
  std::vector<MObject> path;  // world matrix: the instance
  // UI messages: the panel, and the call with (old name, new name, camera).
  std::string panel;
  std::function<void(const std::string&, const std::string&, MObject&)> ui;
};

struct CommandRec {
  std::string plugin;
  void* (*creator)() = nullptr;
  MSyntax (*syntax)() = nullptr;
};

struct RendererRec {
  std::string plugin;
  void* (*creator)() = nullptr;
  std::unique_ptr<MPxRenderer, void (*)(MPxRenderer*)> instance{nullptr, nullptr};
};

struct TranslatorRec {
  std::string plugin;
  void* (*creator)() = nullptr;
  std::string pixmap;
  std::string optionsScript;
  std::string defaultOptions;
  std::unique_ptr<MPxFileTranslator, void (*)(MPxFileTranslator*)> instance{nullptr, nullptr};
};

struct PluginRec {
  std::string name;
  std::string path;
  void* handle = nullptr;
  MObject object;  // PluginData
  std::vector<std::string> commands;
  std::vector<std::string> nodeTypes;
  std::vector<std::string> renderers;
  std::vector<std::string> translators;
  PluginData* data() const { return static_cast<PluginData*>(object.data().get()); }
};

// A reference that the scene holds (file -r).
struct ReferenceRec {
  std::string node;      // the reference node ("cubeRN")
  std::string ns;        // its namespace
  std::string path;      // as written in the file
  std::string resolved;  // the file that was read ("" when none was found)
  bool loaded = false;
};

struct MaReadContext;

struct IdleItem {
  std::string command;
  bool display = false;
};

struct Host {
  Host();
  ~Host();

  // Log (thread-safe).
  mutable std::mutex logMutex;
  std::vector<LogEntry> log;
  std::function<void(const LogEntry&)> logListener;
  void append(LogKind kind, const std::string& text);

  // Idle queue (thread-safe).
  mutable std::mutex idleMutex;
  std::deque<IdleItem> idle;
  std::atomic<int> idleFailures{0};  // idle commands that failed, for mayahost's exit code

  // Callbacks, timers.
  std::map<MCallbackId, CallbackRec> callbacks;
  // The ids of the timer callbacks among them, so that pumping the timers
  // does not walk every node callback of a large scene.
  std::set<MCallbackId> timerCallbacks;
  MCallbackId nextCallbackId = 1;
  MCallbackId currentCallback = 0;
  double simTime = 0;
  MCallbackId addCallback(CallbackRec rec);
  // False when no callback has that id.
  bool removeCallback(MCallbackId id);
  void fireScene(int message);
  // Node messages by the node they listen to (a world-matrix callback under
  // every node of its instance's path) and the graph-wide ones, in id
  // order, so that an edit looks only at the callbacks of what it touches.
  std::unordered_map<const NodeData*, std::set<MCallbackId>> callbacksByNode;
  std::set<MCallbackId> graphCallbacks;
  const std::set<MCallbackId>& callbacksOn(const NodeData* node) const;

  std::atomic<int> mode{MGlobal::kBatch};
  std::atomic<bool> exited{false};
  bool readingFile = false;
  bool openingFile = false;
  // Scene time, in frames of 24 a second.
  double currentFrame = 1;
  // The time reads evaluate at: a read in a timed MDGContext sets it for its
  // duration (EvaluationTime), otherwise it is the current frame.
  bool contextTimed = false;
  double contextFrame = 1;
  double evaluationFrame() const { return contextTimed ? contextFrame : currentFrame; }
  double minFrame = 1;
  double maxFrame = 120;
  // The scene's units (currentUnit): linear and angle by their long names,
  // time as an MTime::Unit.
  std::string linearUnit = "centimeter";
  std::string angleUnit = "degree";
  int timeUnit = 6;  // MTime::kFilm
  void resetUnits();
  std::string sceneName;
  // The namespace of the referenced file being read: its names resolve there first.
  std::string readNamespace;
  std::string readReference;           // its reference node
  MaReadContext* fileReader = nullptr;  // the .ma read in progress
  std::vector<std::pair<std::string, std::string>> fileInfo;  // fileInfo keys and values, in order
  std::vector<ReferenceRec> references;
  bool fileWritesAllowed = true;  // Session::setFileWritesAllowed
  // What MGlobal::apiVersion answers (mayahost::testing::setApiVersion).
  std::atomic<int> apiVersion{MAYA_API_VERSION};

  std::unique_ptr<mel::Interpreter> interp;
  // Runs MEL on the main thread; errors go to the log. display echoes the
  // command and its result.
  bool execute(const std::string& command, bool display, mel::Value* result);
  MelResult runMel(const std::string& source, const std::string& sourceName);
  mel::Interpreter& interpreter();

  // The dependency graph.
  std::vector<NodePtr> nodes;  // creation order
  // Short names: unique across dependency nodes; DAG nodes only among siblings.
  std::unordered_multimap<std::string, NodePtr> byName;
  // Per numbered base ("transform" of "transform12"): where the search for a
  // free number starts.
  mutable std::unordered_map<std::string, long> nameHints;
  std::unordered_map<std::string, int> dgNames;  // dependency (non-DAG) nodes per name
  std::vector<Connection> connections;
  // Code that edits `connections` calls connectionsChanged (an append may
  // call connectionAdded instead); the indexes of connections by the node at
  // their source and at their destination are rebuilt on the next lookup.
  void connectionsChanged() {
    connectionIndexStale = true;
    ++graphEdits;
  }
  void connectionAdded();
  // Counts every value written, connection made or broken and node deleted:
  // what is computed from the graph (a function set's mesh) stays valid
  // while the count and the evaluation time stay the same.
  std::atomic<unsigned long long> graphEdits{0};
  const std::vector<size_t>& connectionsFrom(const NodeData* node) const;
  const std::vector<size_t>& connectionsInto(const NodeData* node) const;
  std::map<std::string, TypePtr> types;
  MSelectionList selection;
  int creationCounter = 0;

  // The result of the running plug-in command (MPxCommand::setResult).
  mel::Value commandResult;

  // Option variables, as MEL values.
  std::map<std::string, mel::Value> optionVars;

  // Plug-ins.
  std::vector<std::unique_ptr<PluginRec>> plugins;
  PluginRec* loading = nullptr;       // inside initializePlugin / uninitializePlugin
  NodeTypeData* initializing = nullptr;  // inside a node type's initialize
  std::map<std::string, CommandRec> commands;
  std::map<std::string, RendererRec> renderers;
  std::map<std::string, TranslatorRec> translators;
  std::vector<std::string> leaks;
  std::vector<std::string> extraPluginPath;
  std::vector<std::string> scriptFolders;

  // Dialogs and the progress window.
  std::deque<std::string> dialogAnswers;
  std::vector<DialogRecord> dialogs;
  std::vector<ProgressState> progressHistory;
  ProgressState progress;
  int progressUpdates = 0;
  int progressCancelAfter = -1;

  // Workspace.
  std::string workspaceRoot;
  std::map<std::string, std::string> fileRules;

  void resetScene();  // deletes every node, no messages
  void createDefaultNodes();
  void resetAll();    // Session::reset

  // Timers and the idle queue.
  int pumpTimersOnce();
  // Runs the timers at their periods by the wall clock, sleeping until the
  // next one is due, until done() is true (checked at least every period).
  int runEventLoop(const std::function<bool()>& done);
  int pumpTimersFor(double seconds);
  int drainIdle();
  void callTimer(MCallbackId id, float elapsed);

 private:
  void rebuildConnectionIndex() const;
  mutable bool connectionIndexStale = true;
  mutable std::unordered_map<const NodeData*, std::vector<size_t>> connectionsBySource;
  mutable std::unordered_map<const NodeData*, std::vector<size_t>> connectionsByDestination;
};

Host& host();

// Reads evaluate at the given frame while this lives (nested times stack).
class EvaluationTime {
 public:
  EvaluationTime(Host& h, bool timed, double frame)
      : h_(h), savedTimed_(h.contextTimed), savedFrame_(h.contextFrame) {
    if (!timed) return;
    h.contextTimed = true;
    h.contextFrame = frame;
  }
  ~EvaluationTime() {
    h_.contextTimed = savedTimed_;
    h_.contextFrame = savedFrame_;
  }
  EvaluationTime(const EvaluationTime&) = delete;
  EvaluationTime& operator=(const EvaluationTime&) = delete;

 private:
  Host& h_;
  bool savedTimed_;
  double savedFrame_;
};

// The file of the loaded module that holds this function ("" when none).
std::string moduleOf(void* function);

}  // namespace detail
}  // namespace mayahost
