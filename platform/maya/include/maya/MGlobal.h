/*
 * Gathers the host's global services as static functions, so no instance is needed and the state
 * they touch belongs to the whole session. Commands go to MEL or Python in parallel families: run
 * with no result, run into a typed result, run and return a string, or queue for idle time. The
 * option variable and selection calls work on stores shared with the user and other plug-ins, so a
 * change made here is visible outside the caller.
 */
#pragma once
// Host-wide services: the Script Editor, command execution, the idle queue,
// the application's state, option variables and the active selection.

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTypes.h>

// Forward declarations suffice because both classes appear only as references in this header; a
// caller that creates a list or an object must include its header.
class MSelectionList;
class MObject;

class OPENMAYA_EXPORT MGlobal {
 public:
  enum MMayaState { kInteractive, kBatch, kLibraryApp, kBaseUIMode };
  // Says how new items combine with the current selection. The defaults below differ:
  // setActiveSelectionList replaces it, while selectByName and select add to it.
  enum ListAdjustment { kReplaceList, kXORWithList, kAddToList, kRemoveFromList, kAddToHeadOfList };

  static MMayaState mayaState(MStatus* status = nullptr);
  static int apiVersion();
  static MString mayaVersion();

  // Script Editor output. Safe from any thread.
  static void displayInfo(const MString& text);
  static void displayWarning(const MString& text);
  static void displayError(const MString& text);

  // MEL on the main thread. displayEnabled echoes the command and its result.
  static MStatus executeCommand(const MString& command, bool displayEnabled = false, bool undoEnabled = false);
  // The type of the second argument picks the result form. An int variable meant as the echo flag
  // would bind to the int& overload and be taken as the result, so pass a real bool for
  // displayEnabled.
  static MStatus executeCommand(const MString& command, MString& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, int& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, double& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, MStringArray& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, MIntArray& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, MDoubleArray& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  // The return value is the string, so failure shows only in status, which must come fourth:
  // (command, false, false, &status). Passed second, the pointer would convert to true and switch
  // on the echo instead.
  static MString executeCommandStringResult(const MString& command, bool displayEnabled = false,
                                            bool undoEnabled = false, MStatus* status = nullptr);
  // Queues MEL for the next idle moment of the main thread. Safe from any thread.
  static MStatus executeCommandOnIdle(const MString& command, bool displayEnabled = false);
  static MStatus sourceFile(const MString& path);

  // Python through the host's embedded interpreter.
  static MStatus executePythonCommand(const MString& command, bool displayEnabled = false,
                                      bool undoEnabled = false);
  // Same overload pattern as executeCommand, with the same care needed for an int passed second.
  static MStatus executePythonCommand(const MString& command, MString& result, bool displayEnabled = false,
                                      bool undoEnabled = false);
  static MStatus executePythonCommand(const MString& command, int& result, bool displayEnabled = false,
                                      bool undoEnabled = false);
  static MStatus executePythonCommand(const MString& command, double& result, bool displayEnabled = false,
                                      bool undoEnabled = false);
  static MStatus executePythonCommand(const MString& command, MStringArray& result,
                                      bool displayEnabled = false, bool undoEnabled = false);
  static MStatus executePythonCommand(const MString& command, MIntArray& result, bool displayEnabled = false,
                                      bool undoEnabled = false);
  static MStatus executePythonCommand(const MString& command, MDoubleArray& result,
                                      bool displayEnabled = false, bool undoEnabled = false);
  // As in the MEL version, both flags must be written out before status can be given.
  static MString executePythonCommandStringResult(const MString& command, bool displayEnabled = false,
                                                  bool undoEnabled = false, MStatus* status = nullptr);
  // Has no result form, because a queued command runs after this call has returned.
  static MStatus executePythonCommandOnIdle(const MString& command, bool displayEnabled = false);

  // Option variables (the host's preferences store).
  static int optionVarIntValue(const MString& name, bool* exists = nullptr);
  // The type is part of the name since C++ cannot overload on the return type alone. Pass exists
  // when a stored 0 must be told apart from a variable that is not there.
  static double optionVarDoubleValue(const MString& name, bool* exists = nullptr);
  static MString optionVarStringValue(const MString& name, bool* exists = nullptr);
  // The value's C++ type selects the overload: 1 goes to the int form, 1.0 to the double form, and
  // a string literal to the MString form.
  static bool setOptionVarValue(const MString& name, int value);
  static bool setOptionVarValue(const MString& name, double value);
  static bool setOptionVarValue(const MString& name, const MString& value);
  static void removeOptionVar(const MString& name);
  static bool optionVarExists(const MString& name);

  // The active selection.
  static MStatus getActiveSelectionList(MSelectionList& list, bool orderedSelectionIfAvailable = false);
  static MStatus setActiveSelectionList(const MSelectionList& list, ListAdjustment adjust = kReplaceList);
  static MStatus selectByName(const MString& pattern, ListAdjustment adjust = kAddToList);
  static MStatus getSelectionListByName(const MString& pattern, MSelectionList& list);
  static MStatus clearSelectionList();
  static MStatus select(const MObject& node, ListAdjustment adjust = kAddToList);

  // Takes a non-const reference, so the caller needs a named MObject; a temporary does not
  // compile.
  static MStatus deleteNode(MObject& node);

  // Constant here, as is isRedoing, so a branch that depends on either being true is not taken.
  static bool isUndoing() { return false; }
  static bool isRedoing() { return false; }
};
