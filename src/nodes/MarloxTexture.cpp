/*
 * Turns a texture node's file name and UV settings into a renderer image-texture node. initialize
 * sets up, once for the node type, the attributes that getValue later reads from each node's
 * plugs. getValue asks the scope for the image first and creates the renderer node only when that
 * image is valid.
 */
#include "nodes/MarloxTexture.h"

#include <maya/MPlug.h>
#include <maya/MString.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/MarloxChecker.h"
#include "nodes/ValueNodeAttributes.h"
#include "wrapper/Image.h"
#include "wrapper/Node.h"

namespace Galvor {

MObject Texture::uvCoord;
MObject Texture::uvFilterSize;
MObject Texture::out;
MObject Texture::filename;
MObject Texture::mapChannel;

void* Texture::creator() { return new Texture(); }

MStatus Texture::initialize() {
  using T = ValueAttributeType;
  using R = AttributeRole;
  // Built apart from the list below because the file-name flag is set after construction.
  ValueAttribute file{&filename, "filename", "src", T::String, {0, 0, 0}, R::Setting};
  file.usedAsFilename = true;
  addValueNodeAttributes({{&uvCoord, "uvCoord", "uv", T::Float2, {0, 0, 0}, R::Input},
                          {&uvFilterSize, "uvFilterSize", "fs", T::Float2, {0, 0, 0}, R::Input},
                          {&out, "out", "o", T::Color, {0, 0, 0}, R::Output},
                          file,
                          {&mapChannel, "mapChannel", "mc", T::Enum, {0}, R::Setting, false, 0, 0, {{"0", 0}, {"1", 1}}}},
                         out, &addAttribute, &attributeAffects, "MarloxTexture");
  return MS::kSuccess;
}

mxo::Value Texture::getValue(Scope& scope) {
  const MObject self = thisMObject();
  const MString path = MPlug(self, filename).asString();
  const mxo::Image image = scope.getImage(path, MString());
  // Returning before the node is constructed means that no renderer node is created without an
  // image.
  if (!image.isValid()) return mxo::Value();
  const mxo::ValueNode texture(scope.getMaterialSystem(), QEL_MATERIAL_NODE_IMAGE_TEXTURE);
  texture.setImageData(image);
  texture.setValue("uv", uvOrLookup(scope, self, uvCoord, mapChannel));
  return mxo::Value(texture);
}

}  // namespace Galvor
