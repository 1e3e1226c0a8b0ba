/*
 * Answers questions about the host's scene by walking plugs and the DAG, and hands failures back
 * as null objects or empty results. The shading lookups share one path: the instance's element of
 * "instObjGroups" is found first, an outgoing connection of its own means the whole object is
 * assigned, and otherwise its object groups are read one by one. Engines and face indices come
 * from two separate walks over the same groups, so both must skip the same ones for an index to
 * name the right engine.
 */
#include "shell/MayaUtils.h"

#include <cstdio>

#include <maya/MFn.h>
#include <maya/MFnComponentListData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MGlobal.h>
#include <maya/MItDag.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>
#include <maya/MUuid.h>

namespace {

// The element of "instObjGroups" for an instance (element 0 when there is no
// such element); null when the shape has no element at all.
MPlug instanceGroupsElement(const MFnDependencyNode& shape, unsigned int instanceNumber) {
  MStatus status;
  MPlug groups = shape.findPlug("instObjGroups", true, &status);
  if (!status || groups.isNull()) return MPlug();
  const unsigned int count = groups.numElements(&status);
  if (!status || count == 0) return MPlug();
  // The instance number is used as a position among the existing elements: with 2 elements,
  // instance 1 takes the second and instance 5 falls back to the first.
  MPlug element = groups.elementByPhysicalIndex(instanceNumber < count ? instanceNumber : 0, &status);
  return status ? element : MPlug();
}

// The plugs fed by a plug (its connections as a source).
MPlugArray destinationsOf(const MPlug& plug) {
  MPlugArray plugs;
  MStatus status;
  // The array is cleared on failure so that callers can go by its length alone.
  if (!plug.connectedTo(plugs, false, true, &status) || !status) plugs.clear();
  return plugs;
}

bool isShadingEngine(const MPlug& plug) { return plug.node().hasFn(MFn::kShadingEngine); }

// The component list of an object group; an empty list when it has none.
MObject componentList(const MPlug& group) {
  MStatus status;
  // The child is taken by position, so this relies on the component list coming first in the
  // group.
  MPlug list = group.child(0, &status);
  if (!status || list.isNull()) return MObject::kNullObj;
  MObject data = list.asMObject(&status);
  return status ? data : MObject::kNullObj;
}

unsigned int componentCount(const MObject& listData) {
  if (listData.isNull()) return 0;
  MStatus status;
  MFnComponentListData list(listData, &status);
  if (!status) return 0;
  return list.length();
}

MObject connectedNode(const MObject& shadingEngine, const char* plugName) {
  MStatus status;
  MFnDependencyNode engine(shadingEngine, &status);
  if (!status) return MObject::kNullObj;
  MPlug plug = engine.findPlug(plugName, true, &status);
  if (!status || plug.isNull()) return MObject::kNullObj;
  MPlugArray sources;
  // The flags are the reverse of those in destinationsOf: here the plug is the destination, which
  // has at most one source.
  if (!plug.connectedTo(sources, true, false, &status) || !status || sources.length() == 0)
    return MObject::kNullObj;
  return sources[0].node();
}

}  // namespace

MObjectArray getShadingEngines(const MFnDependencyNode& shape, unsigned int instanceNumber) {
  MObjectArray engines;
  MPlug element = instanceGroupsElement(shape, instanceNumber);
  if (!element.isNull()) {
    MPlugArray fed = destinationsOf(element);
    // Once the element itself feeds something, its object groups are not read.
    if (fed.length() > 0) {
      // The whole object is assigned.
      for (unsigned int i = 0; i < fed.length(); ++i)
        if (isShadingEngine(fed[i])) engines.append(fed[i].node());
    } else {
      MStatus status;
      MPlug groups = element.child(0, &status);
      // The count is read again after each group.
      for (unsigned int g = 0; status && !groups.isNull() && g < groups.numElements(); ++g) {
        MPlug group = groups.elementByPhysicalIndex(g);
        // getFaceMaterialIndices skips groups without components too, which keeps engine positions
        // and face indices matched. Repeated engines are kept for the same reason: groups assigned
        // A, B, A give three entries.
        if (componentCount(componentList(group)) == 0) continue;
        MPlugArray groupFed = destinationsOf(group);
        for (unsigned int i = 0; i < groupFed.length(); ++i)
          if (isShadingEngine(groupFed[i])) engines.append(groupFed[i].node());
      }
    }
  }
  // A null object is appended when that name is not found, so the array has an entry but the entry
  // can be null.
  if (engines.length() == 0) engines.append(getNodeByName("initialShadingGroup"));
  return engines;
}

// Faces start in group 0 and are overwritten group by group, so a face listed twice keeps the
// later index. With 4 polygons, a first group of faces 0 and 1 and a second of 2 and 3, both
// feeding an engine, the indices are 0, 0, 1, 1 and the result is 2.
int getFaceMaterialIndices(const MFnMesh& mesh, MIntArray& faceGroups) {
  const int polygons = mesh.numPolygons();
  faceGroups.clear();
  for (int i = 0; i < polygons; ++i) faceGroups.append(0);

  MPlug element = instanceGroupsElement(mesh, 0);
  if (element.isNull()) return 1;
  if (destinationsOf(element).length() > 0) return 1;

  int index = 0;
  MStatus status;
  MPlug groups = element.child(0, &status);
  for (unsigned int g = 0; status && !groups.isNull() && g < groups.numElements(); ++g) {
    MPlug group = groups.elementByPhysicalIndex(g);
    MObject listData = componentList(group);
    if (componentCount(listData) == 0) continue;
    MFnComponentListData list(listData);
    MFnSingleIndexedComponent component(list[0]);
    MIntArray faces;
    component.getElements(faces);
    MPlugArray fed = destinationsOf(group);
    for (unsigned int i = 0; i < fed.length(); ++i) {
      if (!isShadingEngine(fed[i])) continue;
      for (unsigned int f = 0; f < faces.length(); ++f) {
        const int face = faces[f];
        // Components that name no polygon of this mesh are ignored.
        if (face >= 0 && face < polygons) faceGroups[static_cast<unsigned int>(face)] = index;
      }
      // The index moves on even when no face of the group was in range, because getShadingEngines
      // lists that group's engine regardless.
      ++index;
      break;
    }
  }
  return index == 0 ? 1 : index;
}

MObject getSurfaceShader(const MObject& shadingEngine) { return connectedNode(shadingEngine, "surfaceShader"); }
MObject getVolumeShader(const MObject& shadingEngine) { return connectedNode(shadingEngine, "volumeShader"); }
MObject getDisplacementShader(const MObject& shadingEngine) {
  return connectedNode(shadingEngine, "displacementShader");
}

MObject getNodeByName(const MString& name) {
  MSelectionList list;
  list.add(name);
  MObject node;
  // The status of add is not needed: a name that matches nothing leaves the list empty.
  if (list.length() == 0 || !list.getDependNode(0, node)) return MObject::kNullObj;
  return node;
}

MDagPathArray getRenderableCameras() {
  MDagPathArray cameras;
  MStatus status;
  MItDag it(MItDag::kDepthFirst, MFn::kCamera, &status);
  if (!status) {
    MGlobal::displayError("MItDag::MItDag");
    return cameras;
  }
  for (; !it.isDone(); it.next()) {
    MDagPath path;
    if (!it.getPath(path)) {
      MGlobal::displayError("MDagPath::getPath");
      // Cameras found before the failure are still returned.
      break;
    }
    MFnDependencyNode camera(path.node(), &status);
    if (!status) continue;
    MPlug renderable = camera.findPlug("renderable", true, &status);
    if (status && !renderable.isNull() && renderable.asBool()) cameras.append(path);
  }
  return cameras;
}

std::string getNodeUUID(const MObject& node) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (!status) return std::string();
  MUuid id = fn.uuid(&status);
  if (!status || !id.valid()) return std::string();
  return id.asString().str();
}

std::string getDagPathUUID(const MDagPath& path) {
  std::string uuid = getNodeUUID(path.node());
  // A node's key changes once it is instanced: the bare UUID becomes the UUID with ":0" for
  // instance 0.
  if (uuid.empty() || !path.isInstanced()) return uuid;
  char key[1024];
  std::snprintf(key, sizeof key, "%s:%u", uuid.c_str(), path.instanceNumber());
  return key;
}

bool isGeometry(const MObject& node) {
  return node.hasFn(MFn::kMesh) || node.hasFn(MFn::kNurbsSurface) || node.hasFn(MFn::kSubdiv);
}

bool isLight(const MObject& node) { return node.hasFn(MFn::kLight); }
