#pragma once
// Mesh extraction: a host surface shape (a polygon mesh, a NURBS surface or
// a subdivision surface) becomes renderer meshes, one per shading group of
// the shape, each a plain triangle list: every triangle corner has its own
// position, normal and up to two texture coordinates, every index array is
// 0, 1, 2 ... in corner order, coordinates in the shape's object space.
//
// NURBS and subdivision surfaces, and meshes shown with smooth mesh
// preview, are first turned into a temporary host mesh under the shape's
// transform, which goes again before the extraction returns. The NURBS
// tessellation and the removal of the temporary mesh run on the main
// thread (inline when the caller is the main thread); the rest on the
// calling thread.
//
// Corners are read through the per-polygon queries of the host's mesh
// function set, each status tested: a polygon whose vertex list or normal
// ids cannot be read is left out, and so is a triangle whose query fails,
// whose corner is no vertex of its polygon or names a point or normal the
// mesh does not have. A corner without coordinates in a UV set takes (0, 0).
// Triangles with two equal corners (x, y, z and w alike, in the single
// precision the renderer takes them in) are dropped; a group left without a
// triangle gives an empty entry.

#include <cstddef>
#include <cstdlib>
#include <vector>

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "wrapper/Context.h"
#include "wrapper/Shape.h"

// The storage of the buffers below: malloc, unless a test has put another
// allocator in its place (null puts malloc back).
void* allocateMeshBuffer(std::size_t bytes);
void setMeshBufferAllocatorForTesting(void* (*allocator)(std::size_t bytes));

// A fixed-capacity array that one shading group is assembled in: allocated
// once for its capacity and released with free when the group is done.
// Appending past the capacity is refused, never written.
template <typename T>
class MeshDataBuffer {
 public:
  explicit MeshDataBuffer(std::size_t capacity) : capacity_(capacity) {
    if (capacity_ == 0 || capacity_ > static_cast<std::size_t>(-1) / sizeof(T)) return;
    data_ = static_cast<T*>(allocateMeshBuffer(capacity_ * sizeof(T)));
  }
  ~MeshDataBuffer() { std::free(data_); }
  MeshDataBuffer(MeshDataBuffer&& other) noexcept
      : capacity_(other.capacity_), count_(other.count_), data_(other.data_) {
    other.capacity_ = other.count_ = 0;
    other.data_ = nullptr;
  }
  MeshDataBuffer(const MeshDataBuffer&) = delete;
  MeshDataBuffer& operator=(const MeshDataBuffer&) = delete;
  MeshDataBuffer& operator=(MeshDataBuffer&&) = delete;

  // Whether the storage was had (always, for no capacity).
  bool allocated() const { return capacity_ == 0 || data_ != nullptr; }
  std::size_t capacity() const { return capacity_; }
  std::size_t count() const { return count_; }
  bool hasRoomFor(std::size_t n) const { return data_ && count_ + n <= capacity_; }
  void append(const T& value) {
    if (count_ < capacity_ && data_) data_[count_++] = value;
  }
  const T* data() const { return data_; }

 private:
  std::size_t capacity_;
  std::size_t count_ = 0;
  T* data_ = nullptr;
};

// One renderer mesh per shading group of the shape, in shading-group order
// (the group index of getFaceMaterialIndices); an empty handle for a group
// without triangles. Empty for an intermediate (history) shape, a shape of
// another kind, a failed conversion or a buffer that could not be had (each
// reported). Failures of the renderer mesh creation throw.
std::vector<mxo::Shape> translateMeshShapes(mxo::Context context, const MObject& shape);

// The mesh's smooth mesh preview as a new mesh under parent when the
// mesh's "displaySmoothMesh" is set (any non-zero value); else a null
// object with a success status.
MObject generateSmoothMeshPreview(const MObject& mesh, const MObject& parent, MStatus& status);
// The NURBS surface as a triangle mesh under parent, tessellated with the
// shape's own settings (Maya's "modeU" ... "edgeSwap"). Main thread only.
MObject tessellateNurbsSurface(const MObject& nurbs, const MObject& parent, MStatus& status);
// tessellateNurbsSurface on the main thread; the caller waits for it.
MObject tessellateOnMainThread(const MObject& nurbs, const MObject& parent, MStatus& status);
// Takes the temporary mesh from under parent and deletes it. Main thread.
void removeTemporaryMesh(const MObject& parent, MStatus& status, const MObject& temporary);
