/*
 * Gives callers access to the host's shared state: its mode, message log, command engine, option
 * variables and active selection. The executeCommand overloads pass through run, which journals
 * the text and evaluates it, and then convert the resulting mel::Value to the type the caller
 * asked for. Commands meant for idle time are only queued, under the host's mutex. Option
 * variables and the selection are changed directly on the host object, so a change is seen by the
 * next reader.
 */
#include <maya/MGlobal.h>

#include <maya/MObject.h>
#include <maya/MSelectionList.h>

#include "internal/Host.h"
#include "internal/Ui.h"
#include "mel/Value.h"

using mayahost::LogKind;
using mayahost::detail::host;

MGlobal::MMayaState MGlobal::mayaState(MStatus* status) {
  if (status) *status = MS::kSuccess;
  // The cast relies on the host's mode using the same numbers as MMayaState.
  return static_cast<MMayaState>(host().mode.load());
}

int MGlobal::apiVersion() { return host().apiVersion; }

MString MGlobal::mayaVersion() { return "2017"; }

void MGlobal::displayInfo(const MString& text) { host().append(LogKind::Info, text.str()); }
void MGlobal::displayWarning(const MString& text) { host().append(LogKind::Warning, text.str()); }
void MGlobal::displayError(const MString& text) { host().append(LogKind::Error, text.str()); }

namespace {

// The text is journaled before it runs, so failed commands are recorded as well. The value is
// handed out even after a failure; the overloads below look at the status before they use it.
MStatus run(const MString& command, bool display, mel::Value* out) {
  // The journal keeps the latest commands only: a long session stays small.
  auto& journal = mayahost::detail::ui().commandJournal;
  // Dropping half at once keeps the costly erase at the front rare: 4096 entries shrink to 2048,
  // the push makes 2049, and the next trim comes 2048 commands later.
  if (journal.size() >= 4096) journal.erase(journal.begin(), journal.begin() + 2048);
  journal.push_back(command.str());
  mel::Value v;
  bool ok = host().execute(command.str(), display, &v);
  if (out) *out = v;
  return ok ? MS::kSuccess : MS::kFailure;
}

}  // namespace

// The unnamed last argument is ignored, here and in the overloads that return a result.
MStatus MGlobal::executeCommand(const MString& command, bool displayEnabled, bool) {
  return run(command, displayEnabled, nullptr);
}

MStatus MGlobal::executeCommand(const MString& command, MString& result, bool displayEnabled, bool) {
  mel::Value v;
  MStatus s = run(command, displayEnabled, &v);
  // The caller's string changes only on success. An array result is turned into one display text
  // instead of a single element's string.
  if (s) result = v.isArray() ? v.toDisplayString() : v.asString();
  return s;
}

MStatus MGlobal::executeCommand(const MString& command, int& result, bool displayEnabled, bool) {
  mel::Value v;
  MStatus s = run(command, displayEnabled, &v);
  if (s) result = v.asInt();
  return s;
}

MStatus MGlobal::executeCommand(const MString& command, double& result, bool displayEnabled, bool) {
  mel::Value v;
  MStatus s = run(command, displayEnabled, &v);
  if (s) result = v.asFloat();
  return s;
}

MStatus MGlobal::executeCommand(const MString& command, MStringArray& result, bool displayEnabled, bool) {
  mel::Value v;
  MStatus s = run(command, displayEnabled, &v);
  if (s) {
    // Cleared only after success, so a failed command leaves the caller's array as it was. A
    // command without a result succeeds with an empty array.
    result.clear();
    if (!v.isVoid())
      for (const auto& e : v.asStringArray()) result.append(MString(e));
  }
  return s;
}

MStatus MGlobal::executeCommand(const MString& command, MIntArray& result, bool displayEnabled, bool) {
  mel::Value v;
  MStatus s = run(command, displayEnabled, &v);
  if (s) {
    result.clear();
    if (!v.isVoid())
      for (int e : v.asIntArray()) result.append(e);
  }
  return s;
}

MStatus MGlobal::executeCommand(const MString& command, MDoubleArray& result, bool displayEnabled, bool) {
  mel::Value v;
  MStatus s = run(command, displayEnabled, &v);
  if (s) {
    result.clear();
    if (!v.isVoid())
      for (double e : v.asFloatArray()) result.append(e);
  }
  return s;
}

MString MGlobal::executeCommandStringResult(const MString& command, bool displayEnabled, bool undoEnabled,
                                            MStatus* status) {
  MString result;
  // On failure the overload leaves result untouched, so the caller gets an empty string and has to
  // look at status to tell it from an empty result.
  MStatus s = executeCommand(command, result, displayEnabled, undoEnabled);
  if (status) *status = s;
  return result;
}

MStatus MGlobal::executeCommandOnIdle(const MString& command, bool displayEnabled) {
  auto& h = host();
  // The lock covers the push, since the queue is shared with whoever drains it. Success means
  // queued: the outcome of the command itself is not reported here.
  std::lock_guard<std::mutex> lock(h.idleMutex);
  h.idle.push_back({command.str(), displayEnabled});
  return MS::kSuccess;
}

// Runs as an ordinary MEL command, so it is journaled too and its status is that of the source
// command.
MStatus MGlobal::sourceFile(const MString& path) {
  // The path as a MEL string literal: quotes and backslashes in it stay text.
  return executeCommand(MString("source " + mel::quoteString(path.str())));
}

int MGlobal::optionVarIntValue(const MString& name, bool* exists) {
  auto& ov = host().optionVars;
  auto it = ov.find(name.str());
  // Tells a missing variable from a stored 0, as both return 0.
  if (exists) *exists = it != ov.end();
  if (it == ov.end()) return 0;
  // An array variable answers with its first element, or 0 when it is empty: {7, 9} gives 7.
  return it->second.isArray() ? (it->second.size() ? it->second.asIntArray()[0] : 0) : it->second.asInt();
}

double MGlobal::optionVarDoubleValue(const MString& name, bool* exists) {
  auto& ov = host().optionVars;
  auto it = ov.find(name.str());
  if (exists) *exists = it != ov.end();
  if (it == ov.end()) return 0;
  return it->second.isArray() ? (it->second.size() ? it->second.asFloatArray()[0] : 0) : it->second.asFloat();
}

MString MGlobal::optionVarStringValue(const MString& name, bool* exists) {
  auto& ov = host().optionVars;
  auto it = ov.find(name.str());
  if (exists) *exists = it != ov.end();
  if (it == ov.end()) return MString();
  // Same rule as for the numbers: the first element stands for the array, and an empty array gives
  // an empty string.
  if (it->second.isArray()) {
    auto a = it->second.asStringArray();
    return a.empty() ? MString() : MString(a[0]);
  }
  return MString(it->second.asString());
}

bool MGlobal::setOptionVarValue(const MString& name, int value) {
  // Replaces whatever is stored, type included: an array variable set this way becomes a single
  // int. A missing name is added.
  host().optionVars[name.str()] = mel::Value::fromInt(value);
  return true;
}

bool MGlobal::setOptionVarValue(const MString& name, double value) {
  host().optionVars[name.str()] = mel::Value::fromFloat(value);
  return true;
}

bool MGlobal::setOptionVarValue(const MString& name, const MString& value) {
  host().optionVars[name.str()] = mel::Value::fromString(value.str());
  return true;
}

void MGlobal::removeOptionVar(const MString& name) { host().optionVars.erase(name.str()); }

bool MGlobal::optionVarExists(const MString& name) { return host().optionVars.count(name.str()) > 0; }

MStatus MGlobal::getActiveSelectionList(MSelectionList& list, bool) {
  list = host().selection;
  return MS::kSuccess;
}

MStatus MGlobal::setActiveSelectionList(const MSelectionList& list, ListAdjustment adjust) {
  auto& sel = host().selection;
  switch (adjust) {
    case kReplaceList: sel = list; break;
    case kAddToList: sel.merge(list); break;
    // Starts from the new items and merges the old selection into them, so that the new ones come
    // first.
    case kAddToHeadOfList: {
      MSelectionList merged = list;
      merged.merge(sel);
      sel = merged;
      break;
    }
    case kRemoveFromList: sel.merge(list, MSelectionList::kRemoveFromList); break;
    case kXORWithList: sel.merge(list, MSelectionList::kXORWithList); break;
  }
  return MS::kSuccess;
}

MStatus MGlobal::selectByName(const MString& pattern, ListAdjustment adjust) {
  MSelectionList list;
  MStatus s = list.add(pattern);
  // A pattern that cannot be added leaves the active selection unchanged.
  if (!s) return s;
  return setActiveSelectionList(list, adjust);
}

MStatus MGlobal::getSelectionListByName(const MString& pattern, MSelectionList& list) {
  // Cleared before the lookup, so earlier entries are gone even when the pattern fails.
  list.clear();
  return list.add(pattern);
}

MStatus MGlobal::clearSelectionList() {
  host().selection.clear();
  return MS::kSuccess;
}

MStatus MGlobal::select(const MObject& node, ListAdjustment adjust) {
  MSelectionList list;
  MStatus s = list.add(node);
  if (!s) return s;
  return setActiveSelectionList(list, adjust);
}
