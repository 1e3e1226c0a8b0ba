/*
 * A derived command overrides doIt, and undoIt, redoIt and isUndoable when it supports undo; none
 * is pure, so it overrides only what it needs. Messages and results go through static functions,
 * so helper code can report or set a result without the command object. An object itself holds
 * just the undo flag and the command string.
 */
#pragma once
// Base of a plug-in command. The host makes one object per invocation with
// the command's creator and calls doIt with the invocation's arguments.

#include <maya/MArgList.h>
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MPxCommand {
 public:
  enum MResultType { kLong, kDouble, kString, kNoArg };

  MPxCommand();
  virtual ~MPxCommand();

  virtual MStatus doIt(const MArgList& args);
  virtual MStatus undoIt();
  virtual MStatus redoIt();
  virtual bool isUndoable() const;
  virtual bool hasSyntax() const;

  MStatus setUndoable(bool state);
  // Always false, and not virtual, so an override in a derived class is not seen through a base
  // pointer.
  bool isHistoryOn() const { return false; }
  MString commandString() const { return commandString_; }
  MStatus setCommandString(const MString& s);

  static void displayInfo(const MString& text);
  static void displayWarning(const MString& text, bool showLineNumber = false);
  static void displayError(const MString& text, bool showLineNumber = false);

  // The command's result: what the invoking MEL gets back.
  static void clearResult();
  static void setResult(bool result);
  static void setResult(int result);
  // Without this overload an unsigned argument would be ambiguous between the bool, int, float and
  // double ones.
  static void setResult(unsigned int result);
  static void setResult(float result);
  static void setResult(double result);
  static void setResult(const MString& result);
  // Needed for literals: without it a char pointer would convert to bool in preference to MString,
  // and "abc" would give true.
  static void setResult(const char* result);
  static void setResult(const MStringArray& result);
  static void setResult(const MIntArray& result);
  static void setResult(const MDoubleArray& result);
  // There is no bool overload here, so true is promoted and appended as the int 1.
  static void appendToResult(int result);
  static void appendToResult(double result);
  static void appendToResult(const MString& result);
  static void appendToResult(const char* result);
  static void appendToResult(const MStringArray& result);
  static bool isCurrentResultArray();
  static MResultType currentResultType();
  // The variable's type picks the overload and must match exactly, since a float cannot bind to
  // double&.
  static MStatus getCurrentResult(int& result);
  static MStatus getCurrentResult(double& result);
  static MStatus getCurrentResult(MString& result);
  static MStatus getCurrentResult(MStringArray& result);
  static MString currentStringResult(MStatus* status = nullptr);
  static int currentIntResult(MStatus* status = nullptr);
  static double currentDoubleResult(MStatus* status = nullptr);

 private:
  bool undoable_ = false;
  MString commandString_;
};
