#pragma once
// Python text of the modules that the host makes at start-up: its private
// helpers (log streams, exception reports) and the maya package.

namespace mayahost {
namespace python {

extern const char* const kHostHelpersSource;  // module "_mayahost_helpers"
extern const char* const kMayaPackageSource;  // package "maya"
extern const char* const kCmdsSource;         // module "maya.cmds"
extern const char* const kMelSource;          // module "maya.mel"

}  // namespace python
}  // namespace mayahost
