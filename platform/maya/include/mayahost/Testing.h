#pragma once
// What tests may do that plug-ins cannot: entry points the host keeps to
// itself (paths made from node lists, plugs made from indices, the items of
// a selection list, data blocks for a direct compute call, what the material
// viewer was sent) and the host's kind table. Never include this from
// plug-in code: the real host has none of it.

#include <thread>
#include <string>
#include <vector>

#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MTypes.h>

class MPxRenderer;
class MSelectionList;

namespace mayahost {
namespace testing {

// A DAG path through the given nodes, from the top of the DAG down.
OPENMAYA_EXPORT MDagPath dagPath(std::vector<MObject> nodes);
// The nodes of a path, from the top of the DAG down.
OPENMAYA_EXPORT std::vector<MObject> dagPathNodes(const MDagPath& path);

// A plug of an element (or of a child of an element): the node, the
// attribute and the array indices from the root attribute down.
OPENMAYA_EXPORT MPlug plug(const MObject& node, const MObject& attribute, std::vector<int> indices);
OPENMAYA_EXPORT std::vector<int> plugIndices(const MPlug& plug);

// One entry of a selection list as the host keeps it.
struct SelectionItem {
  MObject node;
  MObject attribute;          // a plug's attribute, null for a node
  std::vector<int> indices;   // a plug's array indices
  std::vector<MObject> path;  // a DAG path from the top, empty for a dependency node
  MObject component;
};
OPENMAYA_EXPORT std::vector<SelectionItem> selectionItems(const MSelectionList& list);

// The data block the host would hand the node's compute.
OPENMAYA_EXPORT MDataBlock dataBlock(const MObject& node);

// What MGlobal::apiVersion answers, as a host of another release would (0:
// the host's own, MAYA_API_VERSION). A session reset puts the host's back.
OPENMAYA_EXPORT void setApiVersion(int version);

// What MFileIO::isReadingFile answers, as while a scene file is read: nodes
// made meanwhile see it in their postConstructor. Reading a file sets it and
// puts back what it was; a session reset clears it.
OPENMAYA_EXPORT void setReadingFile(bool reading);

// What a plug-in renderer sent the material viewer (thread-safe): the
// number of refresh calls, the last progress, and the last image with its
// size and layout.
OPENMAYA_EXPORT unsigned int refreshCount(const MPxRenderer& renderer);
OPENMAYA_EXPORT float lastProgress(const MPxRenderer& renderer);
OPENMAYA_EXPORT std::vector<unsigned char> lastImage(const MPxRenderer& renderer, unsigned int* width = nullptr,
                                                     unsigned int* height = nullptr, unsigned int* channels = nullptr,
                                                     unsigned int* bytesPerChannel = nullptr);

// Viewport 2.0 texture rasters: the multiple of bytes their rows are padded
// to (4 after a session reset), and the raw-data copies handed out by
// MTexture::rawData and not yet freed.
OPENMAYA_EXPORT void setTextureRowAlignment(unsigned int bytes);
OPENMAYA_EXPORT int liveTextureRawDataCount();

// The MEL texts run through MGlobal::executeCommand (any of its forms)
// since the session's reset or the last clear, in order (at least the last
// 2048). Main thread.
OPENMAYA_EXPORT std::vector<std::string> executedCommands();
OPENMAYA_EXPORT void clearExecutedCommands();

// The host's kind table: every kind it knows, the kinds that one answers
// hasFn for (itself first, kBase last), and a kind's name ("kMesh").
OPENMAYA_EXPORT std::vector<MFn::Type> knownKinds();
OPENMAYA_EXPORT std::vector<MFn::Type> kindChain(MFn::Type kind);
OPENMAYA_EXPORT const char* kindName(MFn::Type kind);
// The kind of a host node type by name ("blinn"); kInvalid when it has none.
OPENMAYA_EXPORT MFn::Type kindOfNodeType(const char* typeName);

// Mesh queries that go wrong, for tests of the code that reads meshes: the
// nth coming call of the named MFnMesh method ("polygonVertexCount",
// "getPolygonVertices", "getFaceNormalIds", "getPolygonTriangleVertices",
// "getPolygonUV") and the times - 1 calls after it fail (times 0: every
// call from then on). With foreignVertex, getPolygonTriangleVertices calls
// succeed instead but name a vertex that their polygon does not have.
// Session::reset clears them.
OPENMAYA_EXPORT void failMeshQuery(const char* method, int nth = 1, int times = 1, bool foreignVertex = false);
OPENMAYA_EXPORT void clearMeshQueryFaults();

// The thread that ran the last MFnNurbsSurface::tesselate (a default id
// before the first).
OPENMAYA_EXPORT std::thread::id lastTessellationThread();

// A node type of another plug-in, which is not here, by its name (a
// "VRayLightRectShape"): its nodes answer that type name and carry the
// attributes that scene files set on them, typed by the values (a number,
// a "-type" compound such as "float3", a string), and those that addAttr
// adds. kind: kPluginDependNode, kPluginLocatorNode (a shape, below a
// transform of its own) or kPluginTransformNode; typeId, the plug-in's id
// of the type (0 for none). False for a type name the host has or another
// kind. Session::reset forgets these types.
OPENMAYA_EXPORT bool defineGenericNodeType(const std::string& typeName, MFn::Type kind, unsigned int typeId = 0);

}  // namespace testing
}  // namespace mayahost
