/*
 * Hooks shading nodes to the end of the scene read that creates them, and builds and runs the MEL
 * that replaces a stored file name with a file texture. A node made during a read registers one
 * callback for both the open and the import message; the first to arrive removes both
 * registrations and runs the virtual hook, and the destructor drops whatever is left. The
 * conversion reads the plugs, fills the template and hands the command to the host. The shader
 * base's defaults are an empty volume shader and a null displacement node.
 */
#include "context/ShadingNode.h"

#include <string>
#include <utility>

#include <maya/MFileIO.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MSceneMessage.h>

#include "context/Scope.h"
#include "shell/StringUtils.h"

namespace Galvor {

Node::~Node() {
  // An id of 0 means nothing is registered: the node was made outside a file read or its hook has
  // already run. A live id has to go here, because the callback holds a raw pointer to this node.
  if (afterOpenCallback_) MMessage::removeCallback(afterOpenCallback_);
  if (afterImportCallback_) MMessage::removeCallback(afterImportCallback_);
}

void Node::postConstructor() {
  if (!MFileIO::isReadingFile()) return;
  // Both messages are registered, since the test above does not tell an open from an import.
  afterOpenCallback_ = MSceneMessage::addCallback(MSceneMessage::kAfterOpen, &Node::fileLoadedCallback, this);
  afterImportCallback_ = MSceneMessage::addCallback(MSceneMessage::kAfterImport, &Node::fileLoadedCallback, this);
}

void Node::fileLoadedCallback(void* clientData) {
  auto* node = static_cast<Node*>(clientData);
  if (!node) return;
  // Whichever message comes first runs the hook; the other one is gone.
  MMessage::removeCallback(node->afterOpenCallback_);
  MMessage::removeCallback(node->afterImportCallback_);
  // Cleared before the hook so that the destructor does not remove the same ids a second time.
  node->afterOpenCallback_ = 0;
  node->afterImportCallback_ = 0;
  node->onFileLoaded();
}

namespace {

// The file texture and its placement, connected as the host's own texture
// placement does it.
constexpr const char* kFileTextureTemplate =
    "\n"
    "string $node = `shadingNode -asTexture -name texture_$parent file`;\n"
    "setAttr ($node+\".fileTextureName\") -type \"string\" \"$filename\";\n"
    "connectAttr -f ($node+\".outColor\") \"$inputAttr\";\n"
    "string $placeNode = `shadingNode -asUtility place2dTexture -name place_$parent`;\n"
    "connectAttr -f ($placeNode+\".coverage\") ($node+\".coverage\");\n"
    "connectAttr -f ($placeNode+\".translateFrame\") ($node+\".translateFrame\");\n"
    "connectAttr -f ($placeNode+\".rotateFrame\") ($node+\".rotateFrame\");\n"
    "connectAttr -f ($placeNode+\".stagger\") ($node+\".stagger\");\n"
    "connectAttr -f ($placeNode+\".wrapU\") ($node+\".wrapU\");\n"
    "connectAttr -f ($placeNode+\".wrapV\") ($node+\".wrapV\");\n"
    "connectAttr -f ($placeNode+\".repeatUV\") ($node+\".repeatUV\");\n"
    "connectAttr -f ($placeNode+\".offset\") ($node+\".offset\");\n"
    "connectAttr -f ($placeNode+\".rotateUV\") ($node+\".rotateUV\");\n"
    "connectAttr -f ($placeNode+\".mirrorU\") ($node+\".mirrorU\");\n"
    "connectAttr -f ($placeNode+\".mirrorV\") ($node+\".mirrorV\");\n"
    "connectAttr -f ($placeNode+\".outUV\") ($node+\".uv\");\n"
    "connectAttr -f ($placeNode+\".outUvFilterSize\") ($node+\".uvFilterSize\");\n";

// The inside of a double-quoted MEL string that holds the text.
std::string melStringContents(const std::string& text) {
  const std::string literal = melStringLiteral(text);
  // Drops the quote at either end, since the template already supplies its own quotes around the
  // token.
  return literal.substr(1, literal.size() - 2);
}

}  // namespace

MString Node::fileTextureCommand(const MString& path, const MString& nodeName, const MString& inputPlugName) {
  // Every token is replaced where it stands in the template; what goes in is
  // never searched again. The node name is one the host made valid (letters,
  // digits, '_' and ':'), so it stands bare in the -name flags.
  const std::pair<const char*, std::string> tokens[] = {{"$filename", melStringContents(path.str())},
                                                        {"$parent", nodeName.str()},
                                                        {"$inputAttr", melStringContents(inputPlugName.str())}};
  const std::string text = kFileTextureTemplate;
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    for (const auto& [token, value] : tokens) {
      const std::size_t length = std::char_traits<char>::length(token);
      if (text.compare(i, length, token) == 0) {
        out += value;
        i += length;
        replaced = true;
        break;
      }
    }
    // Other text is copied a character at a time, so MEL variables such as $node and $placeNode,
    // which match no token, reach the command unchanged.
    if (!replaced) out += text[i++];
  }
  return MString(out.c_str());
}

void Node::convertFilenameToFileTexture(const MObject& filenameAttribute, const MObject& inputAttribute) {
  const MObject self = thisMObject();
  const MPlug filenamePlug(self, filenameAttribute);
  const MPlug inputPlug(self, inputAttribute);
  const MString path = filenamePlug.asString();
  if (path.length() == 0) return;
  const MString command = fileTextureCommand(path, MFnDependencyNode(self).name(), inputPlug.name());
  MGlobal::executeCommand(command, false, false);
}

mxo::Shader ShaderNode::getVolumeShader(Scope&) { return mxo::Shader(); }

MObject ShaderNode::getDisplacementNode() { return MObject(); }

}  // namespace Galvor
