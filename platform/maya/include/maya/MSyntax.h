/*
 * Holds a command's signature as plain data: the adders and setters build it up, and the const
 * accessors hand it back to whoever parses the command. A new object has no flags and no
 * arguments, sets no limit on the object count, and supports neither query nor edit until they are
 * enabled.
 */
#pragma once
// The flags and arguments a command takes.

#include <climits>
#include <string>
#include <vector>

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MSyntax {
 public:
  enum MArgType {
    kInvalidArgType,
    kNoArg,
    kBoolean,
    kLong,
    kDouble,
    kString,
    kUnsigned,
    kDistance,
    kAngle,
    kTime,
    kSelectionItem,
    kLastArgType
  };
  enum MObjectFormat { kInvalidObjectFormat, kNone, kStringObjects, kSelectionList, kLastObjectFormat };

  MSyntax() = default;

  // Unused slots default to kNoArg, so one call can declare a flag that takes from zero to six
  // values.
  MStatus addFlag(const char* shortName, const char* longName, MArgType a1 = kNoArg, MArgType a2 = kNoArg,
                  MArgType a3 = kNoArg, MArgType a4 = kNoArg, MArgType a5 = kNoArg, MArgType a6 = kNoArg);
  MStatus makeFlagMultiUse(const char* flagName);
  MStatus makeFlagQueryWithFullArgs(const char* flagName, bool queryArgsOptional);
  MStatus addArg(MArgType arg);
  MStatus setObjectType(MObjectFormat format, unsigned int minimumObjects = 0, unsigned int maximumObjects = UINT_MAX);
  MStatus setMinObjects(unsigned int n);
  MStatus setMaxObjects(unsigned int n);
  void useSelectionAsDefault(bool useSelection) { useSelection_ = useSelection; }
  // Calling this without an argument turns query on; enableEdit works the same way for edit.
  void enableQuery(bool supportsQuery = true) { query_ = supportsQuery; }
  void enableEdit(bool supportsEdit = true) { edit_ = supportsEdit; }
  bool canQuery() const { return query_; }
  bool canEdit() const { return edit_; }

  // The host's own reading of the syntax.
  struct Flag {
    std::string shortName;  // without '-'
    std::string longName;
    std::vector<MArgType> args;
    bool multiUse = false;
    bool queryWithArgs = false;
  };
  // This is the object's own vector, not a copy: it lives no longer than the syntax, and growth of
  // the vector can invalidate pointers to its elements.
  const std::vector<Flag>& flags() const { return flags_; }
  const Flag* findFlag(const std::string& name) const;  // by short or long name, with or without '-'
  const std::vector<MArgType>& commandArgs() const { return args_; }
  MObjectFormat objectFormat() const { return objectFormat_; }
  unsigned int minObjects() const { return minObjects_; }
  unsigned int maxObjects() const { return maxObjects_; }
  bool usesSelectionAsDefault() const { return useSelection_; }

 private:
  std::vector<Flag> flags_;
  std::vector<MArgType> args_;
  MObjectFormat objectFormat_ = kNone;
  unsigned int minObjects_ = 0;
  // No unsigned count can exceed UINT_MAX, so the default means no upper limit.
  unsigned int maxObjects_ = UINT_MAX;
  bool useSelection_ = false;
  bool query_ = false;
  bool edit_ = false;
};
