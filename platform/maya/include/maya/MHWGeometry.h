#pragma once
// Viewport 2.0 geometry: vertex streams described by a semantic, index
// buffers and the container of both that a geometry override fills.

#include <memory>
#include <vector>

#include <maya/MString.h>
#include <maya/MTypes.h>

namespace MHWRender {

class MIndexBuffer;
class MVertexBuffer;
class MVertexBufferDescriptor;

class OPENMAYA_EXPORT MGeometry {
 public:
  enum Primitive { kInvalidPrimitive, kPoints, kLines, kLineStrip, kTriangles, kTriangleStrip, kAdjacentTriangles,
                   kAdjacentTriangleStrip, kAdjacentLines, kAdjacentLineStrip, kPatch };
  enum DrawMode { kWireframe = 1 << 0, kShaded = 1 << 1, kTextured = 1 << 2, kBoundingBox = 1 << 3,
                  kSelectionOnly = 1 << 4, kAll = kWireframe | kShaded | kTextured | kBoundingBox };
  enum Semantic { kInvalidSemantic, kPosition, kNormal, kTexture, kColor, kTangent, kBitangent, kTangentWithSign };
  enum DataType { kInvalidType, kFloat, kDouble, kChar, kUnsignedChar, kInt16, kUnsignedInt16, kInt32,
                  kUnsignedInt32 };

  MGeometry();
  ~MGeometry();

  // The new buffer belongs to the geometry; null for an invalid descriptor.
  MVertexBuffer* createVertexBuffer(const MVertexBufferDescriptor& descriptor);
  MIndexBuffer* createIndexBuffer(DataType type);
  int vertexBufferCount() const;
  const MVertexBuffer* vertexBuffer(int index) const;
  int indexBufferCount() const;
  const MIndexBuffer* indexBuffer(int index) const;
  // Empties it (the host does before each population).
  void clear();

  MGeometry(const MGeometry&) = delete;
  MGeometry& operator=(const MGeometry&) = delete;

 private:
  std::vector<std::unique_ptr<MVertexBuffer>> vertexBuffers_;
  std::vector<std::unique_ptr<MIndexBuffer>> indexBuffers_;
};

class OPENMAYA_EXPORT MVertexBufferDescriptor {
 public:
  MVertexBufferDescriptor() = default;
  MVertexBufferDescriptor(const MString& name, MGeometry::Semantic semantic, MGeometry::DataType dataType,
                          int dimension)
      : name_(name), semantic_(semantic), dataType_(dataType), dimension_(dimension) {}
  MString name() const { return name_; }
  MGeometry::Semantic semantic() const { return semantic_; }
  MGeometry::DataType dataType() const { return dataType_; }
  int dimension() const { return dimension_; }
  // Bytes per component.
  unsigned int dataTypeSize() const;

 private:
  MString name_;
  MGeometry::Semantic semantic_ = MGeometry::kInvalidSemantic;
  MGeometry::DataType dataType_ = MGeometry::kInvalidType;
  int dimension_ = 0;
};

class OPENMAYA_EXPORT MVertexBufferDescriptorList {
 public:
  int length() const { return static_cast<int>(items_.size()); }
  bool getDescriptor(int index, MVertexBufferDescriptor& descriptor) const;
  bool append(const MVertexBufferDescriptor& descriptor);
  void clear() { items_.clear(); }

 private:
  std::vector<MVertexBufferDescriptor> items_;
};

// A vertex stream. acquire hands out room for size vertices; commit keeps
// it as the buffer's contents.
class OPENMAYA_EXPORT MVertexBuffer {
 public:
  explicit MVertexBuffer(const MVertexBufferDescriptor& descriptor) : descriptor_(descriptor) {}
  const MVertexBufferDescriptor& descriptor() const { return descriptor_; }
  unsigned int vertexCount() const { return count_; }
  void* acquire(unsigned int size, bool writeOnly = true);
  void commit(void* buffer);
  // The committed contents, as floats (float streams only).
  const std::vector<float>& floats() const { return data_; }

 private:
  MVertexBufferDescriptor descriptor_;
  std::vector<float> staging_;
  std::vector<float> data_;
  unsigned int stagingCount_ = 0;
  unsigned int count_ = 0;
};

class OPENMAYA_EXPORT MIndexBuffer {
 public:
  explicit MIndexBuffer(MGeometry::DataType type) : type_(type) {}
  MGeometry::DataType dataType() const { return type_; }
  unsigned int size() const { return static_cast<unsigned int>(data_.size()); }
  // Room for size indices (unsigned 32-bit).
  void* acquire(unsigned int size, bool writeOnly = true);
  void commit(void* buffer);
  const std::vector<unsigned int>& indices() const { return data_; }

 private:
  MGeometry::DataType type_;
  std::vector<unsigned int> staging_;
  std::vector<unsigned int> data_;
};

// What the items' shaders need from the geometry.
class OPENMAYA_EXPORT MGeometryRequirements {
 public:
  const MVertexBufferDescriptorList& vertexRequirements() const { return vertex_; }
  MVertexBufferDescriptorList& vertexRequirements() { return vertex_; }

 private:
  MVertexBufferDescriptorList vertex_;
};

}  // namespace MHWRender

// The host declares its render items (MRenderItem, MRenderItemList) in this
// header; the stand-in keeps them in MRenderItem.h, included here so that
// code written for the host finds them.
#include <maya/MRenderItem.h>
