// A plug-in module that registers nothing: the node tests load it to have
// the plug-in object "TolvanePelorin", and register the plug-in's shading
// node types from their own process with the plug-in's own rows.

#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

extern "C" {
__attribute__((visibility("default"))) const char* MApiVersion = "201700";
}

PLUGIN_EXPORT MStatus initializePlugin(MObject) { return MS::kSuccess; }

PLUGIN_EXPORT MStatus uninitializePlugin(MObject) { return MS::kSuccess; }
