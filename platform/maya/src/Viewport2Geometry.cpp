// Viewport 2.0's geometry containers, render items, stock shaders, textures
// and the geometry override base: they record what an override gives them
// so that the host's drawing (mayahost/Viewport.h) can show it.
#include <maya/MHWGeometry.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <maya/MDagPath.h>
#include <maya/MGlobal.h>
#include <maya/MPxGeometryOverride.h>
#include <maya/MRenderItem.h>
#include <maya/MSelectionList.h>
#include <maya/MShaderInstance.h>
#include <maya/MShaderManager.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

#include "internal/Viewport.h"

namespace mayahost {
namespace detail {
std::atomic<int> liveTextures{0};
}  // namespace detail
}  // namespace mayahost

namespace MHWRender {

// --- geometry ---------------------------------------------------------------

MGeometry::MGeometry() = default;
MGeometry::~MGeometry() = default;

// Accepts float streams only, as MVertexBuffer stores floats. The geometry owns the buffer; the
// returned pointer survives later additions, because the vector holds unique_ptrs, but not
// clear().
MVertexBuffer* MGeometry::createVertexBuffer(const MVertexBufferDescriptor& descriptor) {
  if (descriptor.semantic() == kInvalidSemantic || descriptor.dimension() <= 0 ||
      descriptor.dataType() != kFloat)
    return nullptr;
  vertexBuffers_.push_back(std::make_unique<MVertexBuffer>(descriptor));
  return vertexBuffers_.back().get();
}

// Indices are stored as 32-bit unsigned values, so any other type gives null.
MIndexBuffer* MGeometry::createIndexBuffer(DataType type) {
  if (type != kUnsignedInt32) return nullptr;
  indexBuffers_.push_back(std::make_unique<MIndexBuffer>(type));
  return indexBuffers_.back().get();
}

int MGeometry::vertexBufferCount() const { return static_cast<int>(vertexBuffers_.size()); }
const MVertexBuffer* MGeometry::vertexBuffer(int index) const {
  return index >= 0 && index < vertexBufferCount() ? vertexBuffers_[static_cast<size_t>(index)].get() : nullptr;
}
int MGeometry::indexBufferCount() const { return static_cast<int>(indexBuffers_.size()); }
const MIndexBuffer* MGeometry::indexBuffer(int index) const {
  return index >= 0 && index < indexBufferCount() ? indexBuffers_[static_cast<size_t>(index)].get() : nullptr;
}
// Destroys the buffers, so pointers handed out earlier dangle, including those render items were
// associated with.
void MGeometry::clear() {
  vertexBuffers_.clear();
  indexBuffers_.clear();
}

// The size of one component, not of a whole vertex: a three-float position gives 4, not 12.
unsigned int MVertexBufferDescriptor::dataTypeSize() const {
  switch (dataType_) {
    case MGeometry::kFloat: case MGeometry::kInt32: case MGeometry::kUnsignedInt32: return 4;
    case MGeometry::kDouble: return 8;
    case MGeometry::kChar: case MGeometry::kUnsignedChar: return 1;
    case MGeometry::kInt16: case MGeometry::kUnsignedInt16: return 2;
    default: return 0;
  }
}

// The caller's descriptor is left untouched when the index is out of range.
bool MVertexBufferDescriptorList::getDescriptor(int index, MVertexBufferDescriptor& descriptor) const {
  if (index < 0 || index >= length()) return false;
  descriptor = items_[static_cast<size_t>(index)];
  return true;
}

bool MVertexBufferDescriptorList::append(const MVertexBufferDescriptor& descriptor) {
  items_.push_back(descriptor);
  return true;
}

// Size counts vertices, not floats: 4 vertices of dimension 3 give 12 zeroed floats. Committed
// data stays as it was until commit(), and a second acquire drops what was written to the first.
void* MVertexBuffer::acquire(unsigned int size, bool) {
  stagingCount_ = size;
  staging_.assign(static_cast<size_t>(size) * static_cast<size_t>(descriptor_.dimension()), 0.0f);
  return staging_.data();
}

// Takes only the pointer that the latest acquire returned; null or any other pointer is ignored
// and the committed data stays.
void MVertexBuffer::commit(void* buffer) {
  if (!buffer || buffer != staging_.data()) return;
  data_ = std::move(staging_);
  count_ = stagingCount_;
  staging_.clear();
}

// Size counts single indices. As with vertex buffers, the memory is a staging area that becomes
// visible only through commit().
void* MIndexBuffer::acquire(unsigned int size, bool) {
  staging_.assign(size, 0u);
  return staging_.data();
}

void MIndexBuffer::commit(void* buffer) {
  if (!buffer || buffer != staging_.data()) return;
  data_ = std::move(staging_);
  staging_.clear();
}

// --- textures and shaders -----------------------------------------------------

// The textures themselves are in TextureManager.cpp.
MTextureManager* MRenderer::getTextureManager() const {
  // One manager for every renderer, created at first use and never deleted, so it outlives static
  // objects destroyed at exit.
  static MTextureManager* manager = new MTextureManager();
  return manager;
}

MShaderInstance::MShaderInstance(const MShaderInstance& other)
    : stockName_(other.stockName_),
      floats_(other.floats_),
      textures_(other.textures_),
      sizes_(other.sizes_),
      transparent_(other.transparent_),
      effectFile_(other.effectFile_),
      technique_(other.technique_),
      effectTextures_(other.effectTextures_) {
  // The copied map shares the texture pointers, and each instance's destructor releases them, so
  // every copy needs a reference of its own.
  for (auto& [name, texture] : textures_)
    if (texture) texture->addRef();
}

MShaderInstance::~MShaderInstance() {
  for (auto& [name, texture] : textures_)
    if (texture) texture->release();
}

// Copies as many floats as the parameter was declared with, or 4 when the shader declares none, so
// the caller's array must hold at least that many. A parameter declared with 3 defaults reads 3.
// Once anything is declared, undeclared names are refused.
MStatus MShaderInstance::setParameter(const MString& parameterName, const float* value) {
  if (parameterName.isEmpty() || !value) return MS::kInvalidParameter;
  std::size_t size = 4;
  if (!sizes_.empty()) {
    auto it = sizes_.find(parameterName.str());
    if (it == sizes_.end()) return MS::kInvalidParameter;
    size = it->second;
  }
  floats_[parameterName.str()] = std::vector<float>(value, value + size);
  return MS::kSuccess;
}

MStatus MShaderInstance::setParameter(const MString& parameterName, float value) {
  if (parameterName.isEmpty()) return MS::kInvalidParameter;
  if (!sizes_.empty() && !sizes_.count(parameterName.str())) return MS::kInvalidParameter;
  floats_[parameterName.str()] = std::vector<float>{value};
  return MS::kSuccess;
}

// Stored as 1 or 0 through the float overload, whose name checks therefore apply here too.
MStatus MShaderInstance::setParameter(const MString& parameterName, bool value) {
  return setParameter(parameterName, value ? 1.0f : 0.0f);
}

MStatus MShaderInstance::setIsTransparent(bool value) {
  transparent_ = value;
  return MS::kSuccess;
}

// The length of the default fixes how many floats setParameter later reads. The first declaration
// also makes the shader strict: from then on only declared names are accepted.
void MShaderInstance::declareParameter(const std::string& name, const std::vector<float>& defaultValue) {
  sizes_[name] = defaultValue.size();
  floats_[name] = defaultValue;
}

// A non-empty file name turns on the check in the texture overload of setParameter, which then
// accepts only the names listed here.
void MShaderInstance::setEffect(const std::string& file, const std::string& technique,
                                std::vector<std::string> textures) {
  effectFile_ = file;
  technique_ = technique;
  effectTextures_ = std::move(textures);
}

MStatus MShaderInstance::setParameter(const MString& parameterName, MTextureAssignment& textureAssignment) {
  if (parameterName.isEmpty()) return MS::kInvalidParameter;
  if (!effectFile_.empty() &&
      std::find(effectTextures_.begin(), effectTextures_.end(), parameterName.str()) == effectTextures_.end())
    return MS::kInvalidParameter;
  // The new reference is taken before the old one is released, so assigning the texture already in
  // the slot cannot drop its last reference. A null texture empties the slot but keeps the name in
  // the map.
  if (textureAssignment.texture) textureAssignment.texture->addRef();
  MTexture*& slot = textures_[parameterName.str()];
  if (slot) slot->release();
  slot = textureAssignment.texture;
  return MS::kSuccess;
}

// Null means either that the name was never set or that it was set to no texture.
const MTexture* MShaderInstance::textureParameter(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

// Each call makes a new instance that the caller owns and hands back to releaseShader. The names
// are indexed by the shader id, so their order has to follow the enum's. The viewport's drawing
// compares against "solidTexture" to decide whether texture coordinates are needed.
MShaderInstance* MShaderManager::getStockShader(MStockShader shaderId, void*, void*) const {
  static const char* const names[] = {"solid", "blinn", "defaultMaterial", "solidTexture",
                                      "fatPoint", "colorLookup", "shadower", "floatNumeric"};
  if (shaderId < k3dSolidShader || shaderId > k3dFloatNumericShader) return nullptr;
  return new MShaderInstance(names[shaderId]);
}

// Render items keep copies of their shaders, so deleting this instance does not affect items it
// was set on.
void MShaderManager::releaseShader(MShaderInstance* shader) const { delete shader; }

// --- render items ---------------------------------------------------------------

MRenderItem::MRenderItem(const MString& name, RenderItemType type, MGeometry::Primitive primitive)
    : name_(name), type_(type), primitive_(primitive) {}
MRenderItem::~MRenderItem() = default;

// The caller owns the item until it is passed to MRenderItemList::append, which takes it over.
MRenderItem* MRenderItem::Create(const MString& name, RenderItemType type, MGeometry::Primitive primitive) {
  return new MRenderItem(name, type, primitive);
}

MStatus MRenderItem::setShader(const MShaderInstance* shader, const MString*) {
  if (!shader) return MS::kInvalidParameter;
  // The item keeps a copy, so later parameter changes on the caller's shader reach it only through
  // another setShader call.
  shader_ = std::make_unique<MShaderInstance>(*shader);
  return MS::kSuccess;
}

// Null removes the matrix, and the stored value goes back to a default one.
MStatus MRenderItem::setMatrix(const MMatrix* matrix) {
  hasMatrix_ = matrix != nullptr;
  matrix_ = matrix ? *matrix : MMatrix();
  return MS::kSuccess;
}

// Keeps a bare pointer to a buffer the geometry owns, so the association must be dropped or
// replaced when that geometry is cleared. Passing null drops it and returns false, which is no
// failure.
bool MRenderItem::associateWithIndexBuffer(const MIndexBuffer* buffer) const {
  indexBuffer_ = buffer;
  return buffer != nullptr;
}

MRenderItemList::MRenderItemList() = default;
MRenderItemList::~MRenderItemList() = default;

int MRenderItemList::indexOf(const MString& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->name() == name) return static_cast<int>(i);
  return -1;
}

MRenderItem* MRenderItemList::itemAt(int index) {
  return index >= 0 && index < length() ? items_[static_cast<size_t>(index)].get() : nullptr;
}
const MRenderItem* MRenderItemList::itemAt(int index) const {
  return index >= 0 && index < length() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

// Takes ownership of the item even when it refuses it: an item whose name is already in the list
// is deleted, so the caller must not use its pointer after false. Names thus stay unique, which
// lookups by name rely on.
bool MRenderItemList::append(MRenderItem* item) {
  if (!item) return false;
  if (indexOf(item->name()) >= 0) {
    delete item;
    return false;
  }
  items_.emplace_back(item);
  return true;
}

// Destroys the item and moves later ones down: after removing index 1 of three, the former index 2
// is found at 1.
bool MRenderItemList::removeAt(int index) {
  if (index < 0 || index >= length()) return false;
  items_.erase(items_.begin() + index);
  return true;
}

// --- the override base ----------------------------------------------------------

MPxGeometryOverride::MPxGeometryOverride(const MObject&) {}
MPxGeometryOverride::~MPxGeometryOverride() = default;
DrawAPI MPxGeometryOverride::supportedDrawAPIs() const { return kOpenGL; }
bool MPxGeometryOverride::hasUIDrawables() const { return false; }
// True by default, as is isStreamDirty, so an override that redefines neither is populated again
// at every draw.
bool MPxGeometryOverride::isIndexingDirty(const MRenderItem&) { return true; }
bool MPxGeometryOverride::isStreamDirty(const MVertexBufferDescriptor&) { return true; }
bool MPxGeometryOverride::refineSelectionPath(const MSelectionInfo&, const MRenderItem&, MDagPath&, MObject&, int&) {
  return false;
}
void MPxGeometryOverride::updateSelectionGranularity(const MDagPath&, MSelectionContext&) {}

// Gives the highlight color when the path itself or its direct parent is in the active selection,
// and the plain wireframe color otherwise. Selecting |a highlights |a|aShape but not |a|b|bShape,
// whose parent is |a|b.
MColor MGeometryUtilities::wireframeColor(const MDagPath& path) {
  MSelectionList active;
  MGlobal::getActiveSelectionList(active);
  for (unsigned int i = 0; i < active.length(); ++i) {
    MDagPath selected;
    // Selection entries that give no DAG path are passed over.
    if (active.getDagPath(i, selected) == MS::kSuccess &&
        (selected == path || selected.fullPathName() == path.fullPathName()))
      return MColor(0.26f, 1.0f, 0.64f, 1.0f);
  }
  // pop() shortens the path it is called on, so it works on a copy.
  MDagPath parent = path;
  if (parent.pop() == MS::kSuccess)
    for (unsigned int i = 0; i < active.length(); ++i) {
      MDagPath selected;
      if (active.getDagPath(i, selected) == MS::kSuccess && selected.fullPathName() == parent.fullPathName())
        return MColor(0.26f, 1.0f, 0.64f, 1.0f);
    }
  return MColor(0.0f, 0.016f, 0.376f, 1.0f);
}

}  // namespace MHWRender
