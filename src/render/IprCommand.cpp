#include "render/IprCommand.h"

#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>

MStatus marloxIprCommand(const MArgDatabase& args) {
  if (args.isFlagSet("-s")) {
    MGlobal::displayError("The interactive preview render (IPR) is not available in this build.");
    return MS::kFailure;
  }
  // No IPR exists: -st, -p, -re and -u have nothing to act on.
  if (args.isFlagSet("-ir")) MPxCommand::setResult(false);
  return MS::kSuccess;
}
