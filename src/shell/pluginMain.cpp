// The plug-in's entry points: what the host's plug-in manager calls when it
// loads and unloads the module.

#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "shell/PluginVersion.h"

PLUGIN_EXPORT const char* MApiVersion = marlox::kHostApiVersion;

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
  MFnPlugin plugin(obj, marlox::kPluginVendor, marlox::kPluginVersion, marlox::kRequiredApiVersion);
  return MStatus::kSuccess;
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  return MStatus::kSuccess;
}
