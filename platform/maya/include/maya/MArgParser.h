#pragma once
// Parses a command's argument list against its syntax.

#include <string>
#include <vector>

#include <maya/MArgList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

class OPENMAYA_EXPORT MArgParser {
 public:
  MArgParser() = default;
  // Fails with kInvalidParameter (and errorText()) on a flag not in the syntax,
  // a flag missing its arguments or a wrong argument.
  MArgParser(const MSyntax& syntax, const MArgList& args, MStatus* status = nullptr);
  virtual ~MArgParser();

  bool isFlagSet(const char* flagName, MStatus* status = nullptr) const;
  bool isEdit(MStatus* status = nullptr) const;
  bool isQuery(MStatus* status = nullptr) const;
  unsigned int numberOfFlagsUsed() const;
  unsigned int numberOfFlagUses(const char* flagName) const;

  MStatus getFlagArgument(const char* flagName, unsigned int index, bool& result) const;
  MStatus getFlagArgument(const char* flagName, unsigned int index, int& result) const;
  MStatus getFlagArgument(const char* flagName, unsigned int index, unsigned int& result) const;
  MStatus getFlagArgument(const char* flagName, unsigned int index, double& result) const;
  MStatus getFlagArgument(const char* flagName, unsigned int index, MString& result) const;
  bool flagArgumentBool(const char* flagName, unsigned int index, MStatus* status = nullptr) const;
  int flagArgumentInt(const char* flagName, unsigned int index, MStatus* status = nullptr) const;
  double flagArgumentDouble(const char* flagName, unsigned int index, MStatus* status = nullptr) const;
  MString flagArgumentString(const char* flagName, unsigned int index, MStatus* status = nullptr) const;
  // The arguments of the i-th use of a multi-use flag.
  MStatus getFlagArgumentList(const char* flagName, unsigned int useIndex, MArgList& args) const;

  MStatus getCommandArgument(unsigned int index, bool& result) const;
  MStatus getCommandArgument(unsigned int index, int& result) const;
  MStatus getCommandArgument(unsigned int index, double& result) const;
  MStatus getCommandArgument(unsigned int index, MString& result) const;
  bool commandArgumentBool(unsigned int index, MStatus* status = nullptr) const;
  int commandArgumentInt(unsigned int index, MStatus* status = nullptr) const;
  double commandArgumentDouble(unsigned int index, MStatus* status = nullptr) const;
  MString commandArgumentString(unsigned int index, MStatus* status = nullptr) const;

  MStatus getObjects(MStringArray& result) const;

  // Why parsing failed, as the host reports it ("Invalid flag '-x'").
  const MString& errorText() const { return error_; }

 public:
  // The host's own reading: one use of a flag.
  struct Use {
    size_t flag = 0;  // index into the syntax's flags
    std::vector<MString> args;
  };
  const Use* findUse(const char* flagName, unsigned int useIndex = 0) const;

 protected:
  MSyntax syntax_;
  std::vector<Use> uses_;
  std::vector<MString> commandArgs_;
  std::vector<MString> objects_;
  bool query_ = false;
  bool edit_ = false;
  MString error_;
};
