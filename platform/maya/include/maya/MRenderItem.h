#pragma once
// A Viewport 2.0 render item: one primitive list of a node's geometry,
// drawn with one shader in the draw modes it is given. A list owns its
// items.

#include <memory>
#include <vector>

#include <maya/MHWGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MShaderInstance.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace MHWRender {

class OPENMAYA_EXPORT MRenderItem {
 public:
  enum RenderItemType { MaterialSceneItem, NonMaterialSceneItem, DecorationItem, OverlayObject };

  static MRenderItem* Create(const MString& name, RenderItemType type, MGeometry::Primitive primitive);
  ~MRenderItem();

  MString name() const { return name_; }
  RenderItemType type() const { return type_; }
  MGeometry::Primitive primitive() const { return primitive_; }
  void setDrawMode(MGeometry::DrawMode mode) { drawMode_ = mode; }
  MGeometry::DrawMode drawMode() const { return drawMode_; }
  void enable(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  // The item keeps a copy of the shader; the caller still releases its own.
  MStatus setShader(const MShaderInstance* shader, const MString* customStreamName = nullptr);
  MShaderInstance* getShader() { return shader_.get(); }
  const MShaderInstance* getShader() const { return shader_.get(); }
  // The item draws with the indices of that buffer of the geometry.
  bool associateWithIndexBuffer(const MIndexBuffer* buffer) const;
  const MIndexBuffer* indexBuffer() const { return indexBuffer_; }
  // The item's object-to-world matrix in place of the path's; null clears it.
  MStatus setMatrix(const MMatrix* matrix);
  const MMatrix* getMatrix() const { return hasMatrix_ ? &matrix_ : nullptr; }

  MRenderItem(const MRenderItem&) = delete;
  MRenderItem& operator=(const MRenderItem&) = delete;

 private:
  MRenderItem(const MString& name, RenderItemType type, MGeometry::Primitive primitive);
  MString name_;
  RenderItemType type_;
  MGeometry::Primitive primitive_;
  MGeometry::DrawMode drawMode_ = MGeometry::kAll;
  bool enabled_ = true;
  std::unique_ptr<MShaderInstance> shader_;
  mutable const MIndexBuffer* indexBuffer_ = nullptr;
  bool hasMatrix_ = false;
  MMatrix matrix_;
};

class OPENMAYA_EXPORT MRenderItemList {
 public:
  MRenderItemList();
  ~MRenderItemList();
  int length() const { return static_cast<int>(items_.size()); }
  // -1 when there is no item of that name.
  int indexOf(const MString& name) const;
  MRenderItem* itemAt(int index);
  const MRenderItem* itemAt(int index) const;
  // The list takes the item; false for null or a name already there.
  bool append(MRenderItem* item);
  bool removeAt(int index);
  void clear() { items_.clear(); }

  MRenderItemList(const MRenderItemList&) = delete;
  MRenderItemList& operator=(const MRenderItemList&) = delete;

 private:
  std::vector<std::unique_ptr<MRenderItem>> items_;
};

}  // namespace MHWRender
