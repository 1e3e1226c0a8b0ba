#pragma once
// The AxF converter probe and its marker command.
//
// The AxF converter is a separate library, "libAxfConverter.so", found on
// the library search path like any library. The plug-in asks once at load
// whether it can be loaded; when it cannot, it registers the command
// "QELAxfDLLDoesNotExist", which does nothing: that the command exists tells
// scripts that AxF files cannot be converted on this machine.

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

inline constexpr const char* kAxfConverterLibrary = "libAxfConverter.so";

// Loads the converter library and frees it again; true when it loaded.
bool isAxfConverterAvailable();

class MarloxAxfDLLExists : public MPxCommand {
 public:
  static constexpr const char* kCommandName = "QELAxfDLLDoesNotExist";

  MarloxAxfDLLExists() = default;
  ~MarloxAxfDLLExists() override;

  // Does nothing and succeeds.
  MStatus doIt(const MArgList& args) override;

  static void* creator();
  // -sc / -scene, no argument, not read.
  static MSyntax newSyntax();
};
