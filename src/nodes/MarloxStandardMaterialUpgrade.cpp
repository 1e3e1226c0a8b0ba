// The standard material's version upgrade, run once after the open or
// import that read the node (the file-loaded hook), on the main thread.
// Edits go straight into the graph through modifiers, off the undo queue;
// the modifiers' statuses are not examined, so a connection the host refuses
// (a destination that already has a source) is simply not made.
#include "nodes/MarloxStandardMaterial.h"

#include <maya/MDGModifier.h>
#include <maya/MDataHandle.h>
#include <maya/MPlugArray.h>

#include "shell/Log.h"
#include "shell/MayaStatus.h"

namespace Galvor {

namespace {

constexpr const char* kSource = "MarloxStandardMaterial";

// The node's plug of the attribute, reported in the host's way when it
// cannot be found.
MPlug findPlug(MFnDependencyNode& node, const MObject& attribute) {
  MStatus status;
  MPlug plug = node.findPlug(attribute, true, &status);
  MARLOX_CHECK_MSTATUS(status, kSource);
  return plug;
}

// The plugs connected into the plug.
MPlugArray sourcesOf(const MPlug& plug) {
  MPlugArray sources;
  if (!plug.isNull()) plug.connectedTo(sources, true, false);
  return sources;
}

}  // namespace

void StandardMaterial::onFileLoaded() { UpgradeMaterial(); }

void StandardMaterial::UpgradeMaterial() {
  MFnDependencyNode node(thisMObject());
  const int version = findPlug(node, materialVersion).asInt();
  if (version >= kCurrentVersion) return;
  logPrint(kLogLevelInfo, "UpgradeMaterial: %s from ver %d", node.name().asChar(), version);

  moveAttributeConnections(node, reflectRoughnessX, reflectRoughness, false);

  // The first old normal input that something feeds becomes the normal map.
  for (const MObject* old : {&diffuseNormal, &reflectNormal, &coatNormal, &refNormal}) {
    if (!moveAttributeConnections(node, *old, normalMap, true)) continue;
    MARLOX_CHECK_MSTATUS(findPlug(node, normalMapEnable).setValue(true), kSource);
    break;
  }

  for (const MObject* old : {&reflectRoughnessX, &diffuseNormal, &reflectNormal, &coatNormal, &refNormal})
    disconnectAttributeSources(node, *old);
}

bool moveAttributeConnections(MFnDependencyNode& node, const MObject& oldAttribute, const MObject& newAttribute,
                              bool onlyIfConnected) {
  MPlug oldPlug = findPlug(node, oldAttribute);
  MPlug newPlug = findPlug(node, newAttribute);
  const MPlugArray sources = sourcesOf(oldPlug);
  if (onlyIfConnected && sources.length() == 0) return false;
  if (!oldPlug.isNull() && !newPlug.isNull()) {
    MDataHandle value = oldPlug.asMDataHandle();
    newPlug.setMDataHandle(value);
    oldPlug.destructHandle(value);
  }
  for (unsigned int i = 0; i < sources.length(); ++i) {
    MDGModifier modifier;
    modifier.connect(sources[i], newPlug);
    modifier.doIt();
  }
  return true;
}

void disconnectAttributeSources(MFnDependencyNode& node, const MObject& attribute) {
  const MPlug plug = findPlug(node, attribute);
  const MPlugArray sources = sourcesOf(plug);
  for (unsigned int i = 0; i < sources.length(); ++i) {
    MDGModifier modifier;
    modifier.disconnect(sources[i], plug);
    modifier.doIt();
  }
}

}  // namespace Galvor
