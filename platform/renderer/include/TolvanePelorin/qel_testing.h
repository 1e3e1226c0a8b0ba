#pragma once
// Test access to the renderer stand-in (libTolvanePelorin64): what objects
// are alive and what they hold, which calls were made with what status, which
// objects were deleted in which order; failures injected on chosen calls; the
// devices that context creation accepts. For tests only: the plug-in never
// includes this header. Every function is safe from any thread.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <TolvanePelorin/qel.h>

namespace qeltest {

// A stored parameter or setting. type: "uint", "float", "float2", "float3",
// "float4", "float16", "string".
struct Param {
  std::string type;
  std::vector<float> f;
  qel_uint u = 0;
  std::string s;
};

// A material node input. kind: "float4", "uint", "node", "image", or
// "material" (a committed material-support material); "" when never set.
struct Input {
  std::string kind;
  float f[4] = {0, 0, 0, 0};
  qel_uint u = 0;
  void* handle = nullptr;
};

// A support material's attachment to a node input.
struct NodeAttachment {
  void* node = nullptr;
  std::string input;
};

// Kinds: "Context", "Scene", "Mesh", "Instance", "Camera", "DirectionalLight",
// "PointLight", "SpotLight", "EnvironmentLight", "IESLight", "Image",
// "FrameBuffer", "PostEffect", "Composite", "MaterialSystem", "MaterialNode",
// "SupportContext", "SupportMaterial".
struct Object {
  void* handle = nullptr;
  std::string kind;
  void* context = nullptr;  // the owning context; null for a context
  void* owner = nullptr;    // material system of a node or support context,
                            // support context of a support material
  qel_uint type = 0;        // node, post-effect, composite or material type
  std::string name;         // QEL_OBJECT_NAME (an image file's path)
  std::map<std::string, Param> params;   // settings by name ("transform", "visibility",
                                         // "radiantPower", ...; support materials by key
                                         // in decimal, context parameters by their name)
  std::map<std::string, Input> inputs;   // node inputs by name
  // Single links by name: scene "camera", "backgroundImage", "override.<slot
  // in decimal>"; context "scene", "aov.<n>"; shape "material",
  // "volumeMaterial", "displacementMaterial"; instance "prototype";
  // environment light "image"; composite inputs "input.<name>"; support
  // material node parameters "param.<key in decimal>".
  std::map<std::string, void*> links;
  // Lists by name: scene "shapes", "lights"; environment light "portals";
  // context "postEffects"; support material "shapes".
  std::map<std::string, std::vector<void*>> lists;
  std::vector<NodeAttachment> nodeAttachments;  // support material
  unsigned commits = 0;                         // support material: qelxMaterialCommit count
  // Images and frame buffers.
  qel_uint width = 0, height = 0, depth = 0, components = 0;
  std::vector<float> pixels;
  // Meshes.
  std::size_t polygonCount = 0, vertexCount = 0;
};

// A mesh's arrays as the core keeps them from its creation: positions and
// normals (3 floats each), each texture-coordinate layer (2 floats each),
// the index arrays (the normal and layer indices are the vertex indices
// where none were given) and the vertices of each face.
struct MeshArrays {
  std::vector<float> positions, normals;
  std::vector<std::vector<float>> texcoords;
  std::vector<int> vertexIndices, normalIndices;
  std::vector<std::vector<int>> texcoordIndices;
  std::vector<int> faceVertexCounts;
};
// False when the handle is no live mesh.
bool meshArrays(const void* handle, MeshArrays* out);

bool isLive(const void* handle);
std::string kindOf(const void* handle);  // "" when not live
bool object(const void* handle, Object* out);
std::vector<Object> liveObjects(const std::string& kind = std::string());
std::size_t liveCount(const std::string& kind = std::string());

// The global (context-less) settings: "tracing", "tracingfolder".
std::map<std::string, Param> globalParameters();

// Every call into the core and the support library, in order.
struct Call {
  std::string function;
  qel_int status = 0;
  bool injected = false;
};
std::vector<Call> callLog();
std::size_t callCount(const std::string& function);
void clearCallLog();

// Every deletion, in order. withOwner: deleted because its context (or its
// material system or support context) was deleted while it was still alive.
struct Deletion {
  void* handle = nullptr;
  std::string kind;
  bool withOwner = false;
};
std::vector<Deletion> deletionLog();
void clearDeletionLog();

// Makes calls of a function answer status without doing anything (out
// handles are set to null). nth: which of the function's coming calls is the
// first to fail (1 = the next one); times: how many calls in a row fail, 0
// for every call from then on. Critical or not is the status chosen.
void injectStatus(const std::string& function, qel_int status, int nth = 1, int times = 1);
void clearInjections();

// Context creation: a device flag is accepted when its creation status is 0;
// otherwise qelCreateContext with that flag answers the status. By default
// only the CPU is accepted; every GPU answers QEL_ERROR_UNSUPPORTED.
void setDevice(qel_uint creationFlag, qel_int creationStatus, const std::string& name);
void acceptDevices(qel_uint creationFlags);  // accept exactly these; others UNSUPPORTED
std::string deviceName(qel_uint creationFlag);

// Image files that qelContextCreateImageFromFile answers with a status
// instead of reading them (matched on the whole path); QEL_SUCCESS reads the
// file again. The IES file of qelIESLightSetImageFromFile too.
void failImageFile(const std::string& path, qel_int status);

// Deletes every object (not logged), clears the logs, injections and failing
// files, and restores the default devices and global settings. Registered
// render engines stay registered.
void reset();

}  // namespace qeltest
