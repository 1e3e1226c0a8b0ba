#include "context/ShadingNode.h"

#include <maya/MFileIO.h>
#include <maya/MSceneMessage.h>

#include "context/Scope.h"

namespace Galvor {

Node::~Node() {
  if (afterOpenCallback_) MMessage::removeCallback(afterOpenCallback_);
  if (afterImportCallback_) MMessage::removeCallback(afterImportCallback_);
}

void Node::postConstructor() {
  if (!MFileIO::isReadingFile()) return;
  afterOpenCallback_ = MSceneMessage::addCallback(MSceneMessage::kAfterOpen, &Node::fileLoadedCallback, this);
  afterImportCallback_ = MSceneMessage::addCallback(MSceneMessage::kAfterImport, &Node::fileLoadedCallback, this);
}

void Node::fileLoadedCallback(void* clientData) {
  auto* node = static_cast<Node*>(clientData);
  if (!node) return;
  // Whichever message comes first runs the hook; the other one is gone.
  MMessage::removeCallback(node->afterOpenCallback_);
  MMessage::removeCallback(node->afterImportCallback_);
  node->afterOpenCallback_ = 0;
  node->afterImportCallback_ = 0;
  node->onFileLoaded();
}

mxo::Shader ShaderNode::getVolumeShader(Scope&) { return mxo::Shader(); }

MObject ShaderNode::getDisplacementNode() { return MObject(); }

}  // namespace Galvor
