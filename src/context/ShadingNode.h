#pragma once
// The bases of the plug-in's shading nodes. The translation scope turns a
// shading network into renderer material graphs by asking its nodes:
// - Galvor::Node: every shading node; runs onFileLoaded once after the
//   scene file that created the node has been opened or imported;
// - Galvor::ShaderNode: the materials (and the displacement node), which
//   give a surface shader, a volume shader and the node that supplies their
//   displacement;
// - Galvor::ValueNode: the utility and texture nodes, which give a material
//   value.
// The scope tells them apart by class (the host's userNode), never by type
// id. Nodes keep no renderer state: each translation call builds its graph
// on the scope's material system from inputs read through the scope, and
// the scope decides what is cached. The file-loaded hook runs on the main
// thread; the translation calls run on the thread that translates.

#include <maya/MMessage.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>

#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace Galvor {

class Scope;

class Node : public MPxNode {
 public:
  Node() = default;
  // Removes the file-loaded callbacks that are still registered (a node
  // deleted while its file is read).
  ~Node() override;

  // While a scene file is read, registers the file-loaded hook for the end
  // of the open or import; a node made any other way gets none. Subclasses
  // that override this and want the hook call it.
  void postConstructor() override;
  // The static function given to the host for both scene messages; the
  // client data is the node. Removes both registrations, then runs the hook.
  static void fileLoadedCallback(void* clientData);
  // Runs once after the open or import that created the node has finished;
  // nodes that repair or upgrade what older files stored do it here.
  virtual void onFileLoaded() {}

  // What older scenes stored as a file name on the node becomes a file
  // texture named "texture_<node>" with its placement "place_<node>" (the
  // host makes either name unique), its colour connected into the input
  // attribute (replacing what fed it). The MEL runs unseen and not undoable;
  // its status is ignored. An empty file name does nothing. The path and the
  // plug name go into the MEL as escaped string literals, and the template is
  // filled in one pass, so a path keeps every character it holds.
  void convertFilenameToFileTexture(const MObject& filenameAttribute, const MObject& inputAttribute);
  // The MEL of that conversion for a path, a node name and the input plug's
  // name (node, a dot and the attribute).
  static MString fileTextureCommand(const MString& path, const MString& nodeName, const MString& inputPlugName);

 private:
  MCallbackId afterOpenCallback_ = 0;
  MCallbackId afterImportCallback_ = 0;
};

class ShaderNode : public Node {
 public:
  // The node's surface material on the scope's material system; an empty
  // shader when it has none (the scope then falls back to its value).
  virtual mxo::Shader getShader(Scope& scope) = 0;
  // The node's volume material; none by default.
  virtual mxo::Shader getVolumeShader(Scope& scope);
  // The host node that supplies this material's displacement; none by
  // default.
  virtual MObject getDisplacementNode();
};

class ValueNode : public Node {
 public:
  // The node's output: a constant or a renderer value node on the scope's
  // material system.
  virtual mxo::Value getValue(Scope& scope) = 0;
};

}  // namespace Galvor
