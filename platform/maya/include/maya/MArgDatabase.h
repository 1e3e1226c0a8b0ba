#pragma once
// A parsed argument list, with the objects as a selection list.

#include <maya/MArgParser.h>
#include <maya/MSelectionList.h>

class OPENMAYA_EXPORT MArgDatabase : public MArgParser {
 public:
  MArgDatabase() = default;
  MArgDatabase(const MSyntax& syntax, const MArgList& args, MStatus* status = nullptr);
  ~MArgDatabase() override;

  using MArgParser::getObjects;
  // The objects named after the flags; the active selection when none are
  // named and the syntax says so.
  MStatus getObjects(MSelectionList& result) const;
  MStatus getFlagArgument(const char* flagName, unsigned int index, MSelectionList& result) const;
  using MArgParser::getFlagArgument;
};
