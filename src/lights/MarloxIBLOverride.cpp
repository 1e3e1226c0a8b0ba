/*
 * Supplies Viewport 2.0 with two render items, a wire sphere and a textured ball, that share one
 * position buffer. Maya calls updateDG first, which copies the node's values into members;
 * updateRenderItems then works from those members to create, enable and shade the items, and
 * populateGeometry fills the buffers. The sphere never changes shape, so later updates touch only
 * draw modes, the texture and the gain. The textureChanged_ flag carries a new path from updateDG
 * to the moment a shader takes the texture.
 */
#include "lights/MarloxIBLOverride.h"

#include <cstdint>
#include <cstring>

#include <maya/MDagPath.h>
#include <maya/MFileObject.h>
#include <maya/MPlug.h>
#include <maya/MShaderInstance.h>
#include <maya/MShaderManager.h>
#include <maya/MTextureManager.h>

#include "lights/LocatorSphere.h"
#include "lights/MarloxIBL.h"

using namespace MHWRender;

namespace {

// These names are the items' identity: updateRenderItems finds existing items by them, and
// populateGeometry uses them to choose the index list.
const MString kWires("sphereWires");
const MString kShaded("sphereShaded");

// Returns null without a renderer or texture manager. Otherwise the caller holds a reference and
// must pass the result to releaseTexture.
MTexture* acquireTexture(const MString& path, const MDagPath& dagPath) {
  MRenderer* renderer = MRenderer::theRenderer();
  MTextureManager* textures = renderer ? renderer->getTextureManager() : nullptr;
  if (!textures) return nullptr;
  return textures->acquireTexture(path, dagPath.partialPathName(), 0, true, MString(), -1);
}

void releaseTexture(MTexture* texture) {
  MRenderer* renderer = MRenderer::theRenderer();
  if (texture && renderer && renderer->getTextureManager()) renderer->getTextureManager()->releaseTexture(texture);
}

void setMap(MShaderInstance& shader, MTexture* texture) {
  MTextureAssignment assignment;
  assignment.texture = texture;
  shader.setParameter("map", assignment);
}

void setGain(MShaderInstance& shader, float intensity) {
  // Alpha stays at 1, so intensity scales only the colour: 2.5 gives a gain of 2.5, 2.5, 2.5, 1.
  const float gain[4] = {intensity, intensity, intensity, 1.0f};
  shader.setParameter("colorGain", gain);
}

}  // namespace

MPxGeometryOverride* MarloxIBLOverride::creator(const MObject& obj) { return new MarloxIBLOverride(obj); }

MarloxIBLOverride::MarloxIBLOverride(const MObject& obj) : MPxGeometryOverride(obj), node_(obj) {}
MarloxIBLOverride::~MarloxIBLOverride() = default;

DrawAPI MarloxIBLOverride::supportedDrawAPIs() const {
  return static_cast<DrawAPI>(kOpenGL | kDirectX11 | kOpenGLCoreProfile);
}

bool MarloxIBLOverride::hasUIDrawables() const { return false; }

void MarloxIBLOverride::updateDG() {
  const MString path = MPlug(node_, MarloxIBL::filePath).asString();
  // The disk is asked about the file only when the path changes, not on every update.
  if (path != filePath_) {
    filePath_ = path;
    MFileObject file;
    file.setRawFullName(filePath_);
    fileExists_ = !filePath_.isEmpty() && file.exists();
    textureChanged_ = true;
  }
  if (filePath_.isEmpty()) fileExists_ = false;
  MStatus status;
  const float gain = MPlug(node_, MarloxIBL::intensity).asFloat(&status);
  // When a plug cannot be read, the last good value stays in place; before the first good read
  // that is the member's initial value.
  if (status) intensity_ = gain;
  const bool shown = MPlug(node_, MarloxIBL::display).asBool(&status);
  if (status) display_ = shown;
}

bool MarloxIBLOverride::isIndexingDirty(const MRenderItem&) { return false; }

// True until populateGeometry has run once. The vertex data is constant, so it need not be filled
// again after that.
bool MarloxIBLOverride::isStreamDirty(const MVertexBufferDescriptor&) { return changed_; }

void MarloxIBLOverride::updateRenderItems(const MDagPath& path, MRenderItemList& list) {
  MRenderer* renderer = MRenderer::theRenderer();
  const MShaderManager* shaders = renderer ? renderer->getShaderManager() : nullptr;

  int wiresIndex = list.indexOf(kWires);
  // Items stay in the list between updates, so creation happens only when the name is not found.
  // Without a shader manager the item is still appended, just without a shader.
  if (wiresIndex < 0) {
    MRenderItem* item = MRenderItem::Create(kWires, MRenderItem::DecorationItem, MGeometry::kLines);
    item->setDrawMode(MGeometry::kAll);
    if (MShaderInstance* shader = shaders ? shaders->getStockShader(MShaderManager::k3dSolidShader) : nullptr) {
      const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
      shader->setParameter("solidColor", yellow);
      item->setShader(shader);
      // The reference obtained from getStockShader is given back once the item has been handed the
      // shader.
      shaders->releaseShader(shader);
    }
    list.append(item);
    wiresIndex = list.indexOf(kWires);
  }
  MRenderItem* wires = list.itemAt(wiresIndex);
  wires->enable(true);

  int shadedIndex = list.indexOf(kShaded);
  if (shadedIndex < 0) {
    MRenderItem* item = MRenderItem::Create(kShaded, MRenderItem::DecorationItem, MGeometry::kTriangles);
    // Shaded and textured modes only, so the ball stays out of the wireframe display even while it
    // is enabled.
    item->setDrawMode(static_cast<MGeometry::DrawMode>(MGeometry::kShaded | MGeometry::kTextured));
    if (MShaderInstance* shader =
            shaders ? shaders->getStockShader(MShaderManager::k3dSolidTextureShader) : nullptr) {
      MTexture* texture = acquireTexture(filePath_, path);
      setMap(*shader, texture);
      // Together with the offset this matches the legacy shader's coordinates: u moves by 0.3 and
      // v is flipped. A v of 0.25 becomes -0.25, which a repeating texture samples at 0.75, the
      // same place as 1 - v.
      const float uvScale[4] = {1.0f, -1.0f, 0.0f, 0.0f};
      const float uvOffset[4] = {0.3f, 0.0f, 0.0f, 0.0f};
      shader->setParameter("UVScale", uvScale);
      shader->setParameter("UVOffset", uvOffset);
      setGain(*shader, intensity_);
      item->setShader(shader);
      // The local reference is no longer needed once the shader has been assigned the texture.
      releaseTexture(texture);
      shaders->releaseShader(shader);
    }
    list.append(item);
    shadedIndex = list.indexOf(kShaded);
  }
  MRenderItem* shaded = list.itemAt(shadedIndex);
  shaded->enable(display_ && fileExists_);

  // Without a ball to show, the wires appear in every mode. Returning here leaves textureChanged_
  // set, so a path changed while display is off is picked up when the ball is next shown.
  if (!display_ || !fileExists_) {
    wires->setDrawMode(MGeometry::kAll);
    return;
  }
  wires->setDrawMode(MGeometry::kWireframe);
  if (MShaderInstance* shader = shaded->getShader()) {
    // The flag is cleared only inside this branch, once a shader exists to take the texture. The
    // gain below is set on every such update, because intensity can change while the path stays
    // the same.
    if (textureChanged_) {
      MTexture* texture = acquireTexture(filePath_, path);
      setMap(*shader, texture);
      releaseTexture(texture);
      textureChanged_ = false;
    }
    setGain(*shader, intensity_);
  }
}

void MarloxIBLOverride::populateGeometry(const MGeometryRequirements& requirements,
                                         const MRenderItemList& renderItems, MGeometry& data) {
  const MVertexBufferDescriptorList& descriptors = requirements.vertexRequirements();
  // Only the first descriptor of each kind is served. The flag is set before the buffer is
  // requested, so a failed request is not retried with a later descriptor.
  bool positionsDone = false;
  bool uvsDone = false;
  for (int i = 0; i < descriptors.length(); ++i) {
    MVertexBufferDescriptor descriptor;
    if (!descriptors.getDescriptor(i, descriptor)) continue;
    if (descriptor.semantic() == MGeometry::kPosition && !positionsDone) {
      positionsDone = true;
      MVertexBuffer* buffer = data.createVertexBuffer(descriptor);
      // The 2280 textured vertices come first and the 382 wire vertices follow, 2662 in all. The
      // index lists below rely on this order.
      const unsigned count = static_cast<unsigned>(LocatorSphere::kTexturedVertexCount + LocatorSphere::kVertexCount);
      auto* out = buffer ? static_cast<float*>(buffer->acquire(count, true)) : nullptr;
      if (!out) continue;
      const auto& textured = LocatorSphere::texturedPositions();
      const auto& wire = LocatorSphere::vertices();
      std::memcpy(out, textured.data(), sizeof(float) * textured.size());
      std::memcpy(out + textured.size(), wire.data(), sizeof(float) * wire.size());
      buffer->commit(out);
    } else if (descriptor.semantic() == MGeometry::kTexture && !uvsDone) {
      uvsDone = true;
      MVertexBuffer* buffer = data.createVertexBuffer(descriptor);
      const auto& uvs = LocatorSphere::texturedUVs();
      // Only the ball has texture coordinates, so this buffer stops after the 2280 textured
      // vertices.
      auto* out = buffer ? static_cast<float*>(buffer->acquire(LocatorSphere::kTexturedVertexCount, true)) : nullptr;
      if (!out) continue;
      std::memcpy(out, uvs.data(), sizeof(float) * uvs.size());
      buffer->commit(out);
    }
  }

  for (int i = 0; i < renderItems.length(); ++i) {
    const MRenderItem* item = renderItems.itemAt(i);
    if (!item) continue;
    const bool shaded = item->name() == kShaded;
    if (!shaded && item->name() != kWires) continue;
    // The index type must match the 32-bit integers written below.
    MIndexBuffer* buffer = data.createIndexBuffer(MGeometry::kUnsignedInt32);
    if (!buffer) continue;
    const auto count = static_cast<unsigned>(shaded ? LocatorSphere::kTexturedVertexCount
                                                    : LocatorSphere::kWireIndexCount);
    auto* out = static_cast<std::uint32_t*>(buffer->acquire(count, true));
    if (!out) continue;
    if (shaded) {
      // The ball's triangles share no vertices, so each index is simply its own position in the
      // list.
      for (std::uint32_t k = 0; k < count; ++k) out[k] = k;
    } else {
      const auto& wire = LocatorSphere::wireIndices();
      const auto base = static_cast<std::uint32_t>(LocatorSphere::kTexturedVertexCount);
      // Wire indices count from the sphere's own first vertex, so they are moved past the ball's
      // vertices: 0 becomes 2280 and 381 becomes 2661, the last vertex in the buffer.
      for (std::uint32_t k = 0; k < count; ++k) out[k] = wire[k] + base;
    }
    buffer->commit(out);
    item->associateWithIndexBuffer(buffer);
  }
  changed_ = false;
}

// Nothing to free: populateGeometry commits its buffers itself and keeps no temporary data.
void MarloxIBLOverride::cleanUp() {}

// Returning true accepts the hit, and the selection path is left as Maya passed it in.
bool MarloxIBLOverride::refineSelectionPath(const MSelectionInfo&, const MRenderItem&, MDagPath&, MObject&, int&) {
  return true;
}

void MarloxIBLOverride::updateSelectionGranularity(const MDagPath&, MSelectionContext&) {}
