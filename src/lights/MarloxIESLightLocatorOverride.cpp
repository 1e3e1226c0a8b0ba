/*
 * Draws one light's outline in Viewport 2.0 as a single line item. Maya calls updateDG first,
 * which brings the outline up to date with the file the node names, then updateRenderItems, which
 * sets matrix, colour and visibility, and populateGeometry, which copies the outline into vertex
 * and index buffers. outline_ carries the data between these calls, and changed_ tells the two
 * dirty queries whether the buffers are out of date. Rotation and area width go into the item's
 * matrix alone, so changing them needs no new buffers.
 */
#include "lights/MarloxIESLightLocatorOverride.h"

#include <cstdint>
#include <cstring>

#include <maya/MColor.h>
#include <maya/MDagPath.h>
#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>
#include <maya/MShaderInstance.h>
#include <maya/MShaderManager.h>
#include <maya/MTransformationMatrix.h>

#include "lights/MarloxIESLightLocator.h"

using namespace MHWRender;

namespace {
const MString kItemName("locatorMesh");
// An angle of 90 degrees becomes 90 * 0.017453292, about 1.570796, in the radians that
// MEulerRotation takes.
constexpr double kDegreesToRadians = 0.017453292;
}  // namespace

MPxGeometryOverride* MarloxIESLightLocatorOverride::creator(const MObject& obj) {
  return new MarloxIESLightLocatorOverride(obj);
}

MarloxIESLightLocatorOverride::MarloxIESLightLocatorOverride(const MObject& obj)
    : MPxGeometryOverride(obj), node_(obj) {
  // Forced, ahead of the first updateDG; the result can be dropped because changed_ starts out
  // true.
  updateIESOutline(outline_, IESLightDrawAttributes::read(node_).iesFile, true);
}

MarloxIESLightLocatorOverride::~MarloxIESLightLocatorOverride() = default;

DrawAPI MarloxIESLightLocatorOverride::supportedDrawAPIs() const {
  return static_cast<DrawAPI>(kOpenGL | kDirectX11 | kOpenGLCoreProfile);
}

bool MarloxIESLightLocatorOverride::hasUIDrawables() const { return false; }

void MarloxIESLightLocatorOverride::updateDG() {
  // Only raises the flag: a change found here has to stay pending until populateGeometry has
  // written it, even if a later call finds nothing new.
  if (updateIESOutline(outline_, IESLightDrawAttributes::read(node_).iesFile, false)) changed_ = true;
}

// Another outline can differ in its lines as well as its points, so the indices follow the same
// flag as the vertices.
bool MarloxIESLightLocatorOverride::isIndexingDirty(const MRenderItem&) { return changed_; }

bool MarloxIESLightLocatorOverride::isStreamDirty(const MVertexBufferDescriptor&) { return changed_; }

void MarloxIESLightLocatorOverride::updateRenderItems(const MDagPath& path, MRenderItemList& list) {
  int index = list.indexOf(kItemName);
  // The item is made once and found by its name afterwards. The index is looked up again after the
  // append because the first lookup gave a negative one.
  if (index < 0) {
    MRenderItem* created = MRenderItem::Create(kItemName, MRenderItem::DecorationItem, MGeometry::kLines);
    created->setDrawMode(MGeometry::kAll);
    list.append(created);
    index = list.indexOf(kItemName);
  }
  MRenderItem* item = list.itemAt(index);
  if (!item) return;

  const IESLightDrawAttributes a = IESLightDrawAttributes::read(node_);
  // Maya multiplies row vectors from the left, so the leftmost matrix acts first. With area width
  // 2 and 90 degrees about z, the point (1, 0, 0) turns to (0, 1, 0), grows to (0, 2, 0) and only
  // then takes the locator's transform.
  const MEulerRotation rotation(a.rotation[0] * kDegreesToRadians, a.rotation[1] * kDegreesToRadians,
                                a.rotation[2] * kDegreesToRadians, MEulerRotation::kXYZ);
  MTransformationMatrix scale;
  const double factors[3] = {a.areaWidth, a.areaWidth, a.areaWidth};
  scale.setScale(factors, MSpace::kObject);
  // The item's matrix stands in for the path's world matrix: the outline's
  // own turn and size, then the locator's transform.
  const MMatrix matrix = rotation.asMatrix() * scale.asMatrix() * path.inclusiveMatrix();
  item->setMatrix(&matrix);

  MRenderer* renderer = MRenderer::theRenderer();
  const MShaderManager* shaders = renderer ? renderer->getShaderManager() : nullptr;
  if (MShaderInstance* shader = shaders ? shaders->getStockShader(MShaderManager::k3dSolidShader) : nullptr) {
    const MColor wire = MGeometryUtilities::wireframeColor(path);
    const float colour[4] = {wire.r, wire.g, wire.b, 1.0f};
    shader->setParameter("solidColor", colour);
    item->setShader(shader);
    // Gives back the reference that getStockShader handed out; the item holds its own.
    shaders->releaseShader(shader);
  }
  item->enable(a.display);
}

void MarloxIESLightLocatorOverride::populateGeometry(const MGeometryRequirements& requirements,
                                                     const MRenderItemList& renderItems, MGeometry& data) {
  const MVertexBufferDescriptorList& descriptors = requirements.vertexRequirements();
  // Fills the first position stream and stops; descriptors with another semantic are passed over.
  for (int i = 0; i < descriptors.length(); ++i) {
    MVertexBufferDescriptor descriptor;
    if (!descriptors.getDescriptor(i, descriptor) || descriptor.semantic() != MGeometry::kPosition) continue;
    MVertexBuffer* buffer = data.createVertexBuffer(descriptor);
    const auto count = static_cast<unsigned>(outline_.vertices.size());
    auto* out = buffer ? static_cast<float*>(buffer->acquire(count, true)) : nullptr;
    if (out) {
      float* next = out;
      // The buffer was acquired for writing only, so its old contents do not count and each
      // element is written: 4 vertices give 12 floats.
      for (const MFloatVector& v : outline_.vertices) {
        *next++ = v.x;
        *next++ = v.y;
        *next++ = v.z;
      }
      buffer->commit(out);
    }
    break;
  }
  for (int i = 0; i < renderItems.length(); ++i) {
    const MRenderItem* item = renderItems.itemAt(i);
    MIndexBuffer* buffer = item ? data.createIndexBuffer(MGeometry::kUnsignedInt32) : nullptr;
    const auto count = static_cast<unsigned>(outline_.indices.size());
    auto* out = buffer ? static_cast<std::uint32_t*>(buffer->acquire(count, true)) : nullptr;
    if (!out) continue;
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count) std::memcpy(out, outline_.indices.data(), sizeof(std::uint32_t) * count);
    buffer->commit(out);
    item->associateWithIndexBuffer(buffer);
  }
  changed_ = false;
}

void MarloxIESLightLocatorOverride::cleanUp() {}

bool MarloxIESLightLocatorOverride::refineSelectionPath(const MSelectionInfo&, const MRenderItem&, MDagPath&,
                                                        MObject&, int&) {
  return true;
}

void MarloxIESLightLocatorOverride::updateSelectionGranularity(const MDagPath&, MSelectionContext&) {}
