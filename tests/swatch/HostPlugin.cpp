// A plug-in module that registers nothing: the context tests load it to get
// a plug-in object, and register the node types they need from their own code.

#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

extern "C" {
__attribute__((visibility("default"))) const char* MApiVersion = "201700";
}

PLUGIN_EXPORT MStatus initializePlugin(MObject) { return MS::kSuccess; }

PLUGIN_EXPORT MStatus uninitializePlugin(MObject) { return MS::kSuccess; }
