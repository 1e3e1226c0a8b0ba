#pragma once
// marloxLocation: the city and time-zone lookup behind the sky's
// "Time / Location" mode.
//
//   marloxLocation -path "<module>/data/";      load the tables (once per plug-in load)
//   marloxLocation -search "York";              display names of the matching locations
//   marloxLocation -index 0;                    the three values of that search result
//   marloxLocation -latitude 51.5 -longitude 0; the UTC offset at that point
//
// Only the first of these flags that is given is acted on. The path is used
// as given: the file names are appended to it without a separator.

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

class MarloxLocationCmd : public MPxCommand {
 public:
  static constexpr const char* kCommandName = "marloxLocation";

  MarloxLocationCmd() = default;
  ~MarloxLocationCmd() override;

  MStatus doIt(const MArgList& args) override;
  bool isUndoable() const override { return false; }

  static void* creator();
  // -p/-path string, -s/-search string, -i/-index long, -lat/-latitude double,
  // -lon/-longitude double.
  static MSyntax newSyntax();
};
