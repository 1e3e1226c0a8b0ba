#pragma once
// The plug-in's registrations with the host, used in initializePlugin and
// uninitializePlugin.

#include <maya/MFnBase.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class MSyntax;

// The entry points a plug-in module exports, with C names. They are declared
// here with C linkage, so the plug-in's definitions
//   PLUGIN_EXPORT const char* MApiVersion = "201700";
//   PLUGIN_EXPORT MStatus initializePlugin(MObject obj);
// keep it; PLUGIN_EXPORT itself only exports (an 'extern "C"' on the
// initialised MApiVersion would draw g++'s "initialized and declared extern").
extern "C" {
__attribute__((visibility("default"))) extern const char* MApiVersion;
__attribute__((visibility("default"))) MStatus initializePlugin(MObject obj);
__attribute__((visibility("default"))) MStatus uninitializePlugin(MObject obj);
}
#define PLUGIN_EXPORT __attribute__((visibility("default")))

typedef MStatus (*MInitializeFunction)();
typedef MSyntax (*MCreateSyntaxFunction)();

class OPENMAYA_EXPORT MFnPlugin : public MFnBase {
 public:
  MFnPlugin() = default;
  MFnPlugin(MObject& object, const char* vendor = "Unknown", const char* version = "Unknown",
            const char* requiredApiVersion = "Any", MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kPlugin; }

  MString vendor(MStatus* status = nullptr) const;
  MString version(MStatus* status = nullptr) const;
  MString apiVersion(MStatus* status = nullptr) const;
  MString name(MStatus* status = nullptr) const;
  MString loadPath(MStatus* status = nullptr) const;
  MStatus setName(const MString& newName, bool allowRename = true);
  MStatus setVersion(const MString& newVersion);

  MStatus registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                       MInitializeFunction initFunction, MPxNode::Type type = MPxNode::kDependNode,
                       const MString* classification = nullptr);
  MStatus deregisterNode(const MTypeId& typeId);

  MStatus registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                          MCreateSyntaxFunction createSyntaxFunction = nullptr);
  MStatus deregisterCommand(const MString& commandName);

  MStatus registerRenderer(const MString& name, MCreatorFunction creatorFunction);
  MStatus deregisterRenderer(const MString& name);

  static const MString kDefaultDataLocation;
  MStatus registerFileTranslator(const MString& translatorName, const char* pixmapName,
                                 MCreatorFunction creatorFunction, const char* optionsScriptName = nullptr,
                                 const char* defaultOptionsString = nullptr, bool requiresFullMel = false,
                                 const MString& dataStorageLocation = kDefaultDataLocation);
  MStatus deregisterFileTranslator(const MString& translatorName);

  static MObject findPlugin(const MString& pluginName);
  static bool isNodeRegistered(const MString& typeName);

 protected:
  bool compatible(const MObject& object) const override;
};
