/*
 * Turns a host surface shape into one triangle list per shading group. The extraction first
 * settles which mesh to read: the shape itself, or a temporary one from smooth preview or
 * tessellation, which a guard object owns until the function returns. It then takes the groups in
 * order, counts an upper bound of triangles to size the buffers, fills them corner by corner
 * through polygon queries and hands the arrays to the renderer context. The allocator pointer is
 * process-wide state; the query status object lasts for one extraction.
 */
#include "context/MeshTranslator.h"

#include <exception>
#include <string>

#include <maya/MFloatVectorArray.h>
#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNurbsSurface.h>
#include <maya/MFnSubd.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MSpace.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTesselationParams.h>

#include "shell/DependencyNode.h"
#include "shell/MarloxThread.h"
#include "shell/MayaStatus.h"
#include "shell/MayaUtils.h"
#include "wrapper/MarloxError.h"

using Galvor::MarloxThread;

// ---- Buffers -----------------------------------------------------------------------------------

namespace {

// A plain pointer without a lock: set it while no extraction is running.
void* (*testAllocator)(std::size_t) = nullptr;

struct Float3 {
  float x, y, z;
};
struct Float2 {
  float u, v;
};
// The extraction passes the strides 12 and 8 as literals, so padding in either struct would make
// the renderer step through the arrays at the wrong distance.
static_assert(sizeof(Float3) == 12 && sizeof(Float2) == 8, "the renderer reads tightly packed floats");

}  // namespace

// The buffers release their storage with std::free, so a replacement allocator has to return
// memory that free accepts. A null return counts as a failed allocation.
void* allocateMeshBuffer(std::size_t bytes) { return testAllocator ? testAllocator(bytes) : std::malloc(bytes); }

void setMeshBufferAllocatorForTesting(void* (*allocator)(std::size_t bytes)) { testAllocator = allocator; }

// ---- Temporary meshes --------------------------------------------------------------------------

MObject generateSmoothMeshPreview(const MObject& mesh, const MObject& parent, MStatus& status) {
  // Success is set before the early return, so a mesh without preview comes back as a null object
  // with a good status, and the extraction then reads the shape itself.
  status = MS::kSuccess;
  if (!DependencyNode(mesh).getBool("displaySmoothMesh", false)) return MObject::kNullObj;
  MFnMesh fn(mesh, &status);
  if (!status) return MObject::kNullObj;
  return fn.generateSmoothMesh(parent, nullptr, &status);
}

namespace {

// The host's "modeU" / "modeV" as an isoparm type: 1 equal lengths in 3D,
// 2 (and 4, best guess by screen size, which needs a view) equal steps over
// the surface, 3 equal steps per span; other values leave the type unset.
bool isoparmTypeOf(int mode, MTesselationParams::IsoparmType& type) {
  switch (mode) {
    case 1: type = MTesselationParams::kSurface3DEquiSpaced; return true;
    case 2:
    case 4: type = MTesselationParams::kSurfaceEquiSpaced; return true;
    case 3: type = MTesselationParams::kSpanEquiSpaced; return true;
    default: return false;
  }
}

}  // namespace

MObject tessellateNurbsSurface(const MObject& nurbs, const MObject& parent, MStatus& status) {
  DependencyNode node(nurbs);
  MTesselationParams params(MTesselationParams::kGeneralFormat, MTesselationParams::kTriangles);
  // Left unset here: it is read only after isoparmTypeOf has returned true and so has written it.
  // For another mode the parameters keep the isoparm type they were constructed with.
  MTesselationParams::IsoparmType type;
  if (isoparmTypeOf(node.getInt("modeU", 0), type)) params.setUIsoparmType(type);
  params.setUNumber(node.getInt("numberU", 0));
  if (isoparmTypeOf(node.getInt("modeV", 0), type)) params.setVIsoparmType(type);
  params.setVNumber(node.getInt("numberV", 0));
  // Each criterion has a switch and a value. The value is passed on even when the switch is off,
  // so the flag alone has to say whether it applies.
  params.setSubdivisionFlag(MTesselationParams::kUseChordHeightRatio, node.getBool("useChordHeightRatio", false));
  params.setChordHeightRatio(node.getDouble("chordHeightRatio", 0.0));
  params.setSubdivisionFlag(MTesselationParams::kUseMinScreenSize, node.getBool("useMinScreen", false));
  // The shape has one minimum screen size, which serves for both directions.
  const double minScreen = node.getDouble("minScreen", 0.0);
  params.setMinScreenSize(minScreen, minScreen);
  params.setSubdivisionFlag(MTesselationParams::kUseEdgeSmooth, node.getBool("smoothEdge", false));
  params.setSubdivisionFlag(MTesselationParams::kUseTriangleEdgeSwapping, node.getBool("edgeSwap", false));
  MFnNurbsSurface fn(nurbs, &status);
  if (!status) return MObject::kNullObj;
  return fn.tesselate(params, parent, &status);
}

MObject tessellateOnMainThread(const MObject& nurbs, const MObject& parent, MStatus& status) {
  // The lambda captures status and both objects by reference. That holds because the call returns
  // after the work is done; a queued call that did not wait would write to a dead stack frame.
  return MarloxThread::runOnMainThread<MObject>([&] { return tessellateNurbsSurface(nurbs, parent, status); });
}

// Unparents the mesh, then deletes it. A failed removeChild is printed but does not stop the
// deletion, and status tells of the unparenting alone, not of the deletion. The local copies are
// there because both host calls take a non-const MObject.
void removeTemporaryMesh(const MObject& parent, MStatus& status, const MObject& temporary) {
  MFnDagNode dagNode(parent, &status);
  if (status) {
    MObject child = temporary;
    status = dagNode.removeChild(child);
    if (!status) status.perror("MFnDagNode::removeChild");
  }
  if (!temporary.isNull()) {
    MObject doomed = temporary;
    MGlobal::deleteNode(doomed);
  }
}

namespace {

// The temporary mesh of one extraction, removed on the main thread on
// every way out (an exception from the renderer included).
class TemporaryMesh {
 public:
  TemporaryMesh(const MObject& parent, const MObject& mesh) : parent_(parent), mesh_(mesh) {}
  // A null mesh means that the shape was read directly or that the conversion gave nothing, so
  // there is no main-thread call to make.
  ~TemporaryMesh() {
    if (mesh_.isNull()) return;
    try {
      MarloxThread::runOnMainThread<bool>([this] {
        MStatus status;
        removeTemporaryMesh(parent_, status, mesh_);
        return true;
      });
    } catch (...) {
      // Nothing may leave a destructor; the host reported what failed.
    }
  }
  // A copy would remove and delete the same host node a second time.
  TemporaryMesh(const TemporaryMesh&) = delete;
  TemporaryMesh& operator=(const TemporaryMesh&) = delete;

 private:
  MObject parent_;
  MObject mesh_;
};

// Tests the statuses of the per-polygon queries of one extraction: the
// first failure is reported in the host's way, the others only counted.
class QueryStatus {
 public:
  // Returns whether the query succeeded. The counter is tested before it is raised: the first
  // failure sees 0 and is reported, the second sees 1 and stays silent, so a broken mesh with
  // thousands of polygons gives one message. The line is that of the failed query.
  bool ok(const MStatus& status, int line) {
    if (status) return true;
    if (failures_++ == 0) checkMayaStatus(status, "MeshTranslator.cpp", line);
    return false;
  }

 private:
  int failures_ = 0;
};

// The first position of the vertex in the polygon's vertex list; -1 when it
// is not there.
int cornerOf(const MIntArray& vertices, int vertex) {
  // For the vertex list 7, 4, 9, 2 the vertex 9 gives 2 and the vertex 5 gives -1.
  for (unsigned int k = 0; k < vertices.length(); ++k)
    if (vertices[k] == vertex) return static_cast<int>(k);
  return -1;
}

bool samePoint(const MFloatPoint& a, const MFloatPoint& b) {
  // An exact comparison without tolerance: x values of 1.0 and 1.000001 still make two different
  // points, so very thin triangles are kept.
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The count given is the upper bound the buffers were sized for, before any triangle is dropped.
void reportNoMemory(const MFnDagNode& shape, std::size_t triangles) {
  MarloxError("Mesh error",
              MString("Not enough memory for the ") + MString(std::to_string(triangles).c_str()) +
                  " triangles of a shading group of " + shape.fullPathName() + "; the mesh is left out.",
              false, false);
}

}  // namespace

// ---- Extraction ----------------------------------------------------------------------------------

std::vector<mxo::Shape> translateMeshShapes(mxo::Context context, const MObject& shape) {
  std::vector<mxo::Shape> shapes;
  if (shape.isNull()) return shapes;  // a path that no longer leads anywhere
  MStatus status;
  MFnDagNode dagNode(shape, &status);
  if (!status) {
    status.perror("MFnDagNode constructor");
    return shapes;
  }
  if (dagNode.isIntermediateObject()) return shapes;
  // With an instanced shape this is the first parent; the temporary mesh is created under it and
  // removed from it.
  const MObject parent = dagNode.parent(0);

  MObject temporary;
  // Names the conversion that was tried, for the one status test that follows the three branches.
  const char* failure = nullptr;
  if (shape.hasFn(MFn::kMesh)) {
    temporary = generateSmoothMeshPreview(shape, parent, status);
    failure = "MFnMesh::generateSmoothMesh";
  } else if (shape.hasFn(MFn::kNurbsSurface)) {
    temporary = tessellateOnMainThread(shape, parent, status);
    failure = "MFnNurbsSurface::tessellate";
  } else if (shape.hasFn(MFn::kSubdiv)) {
    MFnSubd subd(shape, &status);
    // Skipped when the function set cannot attach; status then still holds that failure for the
    // test below.
    if (status) temporary = subd.tesselate(false, 1, 1, parent, &status);
    failure = "MFnSubd::tessellate";
  } else {
    return shapes;
  }
  // Made before the status test, so a mesh that came with a failure status is removed too. It also
  // stands before the MFnMesh below: locals are destroyed in reverse order, so the function set is
  // gone before the node it reads is deleted.
  TemporaryMesh cleanup(parent, temporary);
  if (!status) {
    status.perror(failure);
    return shapes;
  }

  // A null temporary at this point means a polygon mesh without preview, which is read in place.
  MFnMesh mesh(temporary.isNull() ? shape : temporary, &status);
  if (!status) {
    status.perror("MFnMesh constructor");
    return shapes;
  }

  // At most two UV sets.
  MStringArray setNames;
  status = mesh.getUVSetNames(setNames);
  if (!MARLOX_CHECK_MSTATUS(status, "MeshTranslator.cpp")) return shapes;
  if (setNames.length() > 2)
    MarloxError("UV set error",
                "One or more objects have multiple UV sets. Only two UV sets per object supported. Scene will be "
                "rendered with first two UV sets.",
                true, false);
  // 0, 1 or 2. The two-element arrays passed to the renderer below rely on this limit.
  const unsigned int sets = setNames.length() < 2 ? setNames.length() : 2;

  MFloatPointArray points;
  MFloatVectorArray normals;
  if (!MARLOX_CHECK_MSTATUS(mesh.getPoints(points, MSpace::kObject), "MeshTranslator.cpp") ||
      !MARLOX_CHECK_MSTATUS(mesh.getNormals(normals, MSpace::kObject), "MeshTranslator.cpp"))
    return shapes;
  // One group index per polygon of the mesh being read, which may be the temporary one. A polygon
  // whose index is outside 0 to groups - 1 matches no pass of the loop and is left out.
  MIntArray groupOf;
  const int groups = getFaceMaterialIndices(mesh, groupOf);
  const int polygons = static_cast<int>(groupOf.length());
  // Sized up front, so each group's mesh lands at its own index and a skipped group keeps its
  // empty handle instead of shifting the later ones.
  shapes.resize(static_cast<std::size_t>(groups));

  QueryStatus query;
  MIntArray vertices, normalIds;
  // Every group scans all polygons twice, once to count and once to fill, so the time grows with
  // groups times polygons.
  for (int g = 0; g < groups; ++g) {
    // The triangle bound of the group.
    std::size_t bound = 0;
    for (int p = 0; p < polygons; ++p) {
      if (groupOf[static_cast<unsigned int>(p)] != g) continue;
      const int n = mesh.polygonVertexCount(p, &status);
      // A polygon of n vertices splits into n - 2 triangles: a quad gives 2 and a pentagon 3, so a
      // group of both has a bound of 5 and buffers for 15 corners.
      if (query.ok(status, __LINE__) && n > 2) bound += static_cast<std::size_t>(n - 2);
    }
    if (bound == 0) continue;
    const std::size_t corners = 3 * bound;
    MeshDataBuffer<Float3> positions(corners), normalBuffer(corners);
    MeshDataBuffer<int> positionIndices(corners), normalIndices(corners), faceSizes(bound);
    std::vector<MeshDataBuffer<Float2>> coordinates;
    std::vector<MeshDataBuffer<int>> coordinateIndices;
    coordinates.reserve(sets);
    coordinateIndices.reserve(sets);
    // Tested before anything is filled, because append silently ignores values when there is no
    // storage; a missing buffer would otherwise show up as a null array in the renderer call.
    bool allocated = positions.allocated() && normalBuffer.allocated() && positionIndices.allocated() &&
                     normalIndices.allocated() && faceSizes.allocated();
    for (unsigned int s = 0; s < sets; ++s) {
      coordinates.emplace_back(corners);
      coordinateIndices.emplace_back(corners);
      allocated = allocated && coordinates.back().allocated() && coordinateIndices.back().allocated();
    }
    if (!allocated) {
      // Not half built: the whole mesh is left out.
      reportNoMemory(dagNode, bound);
      return {};
    }

    for (int p = 0; p < polygons; ++p) {
      if (groupOf[static_cast<unsigned int>(p)] != g) continue;
      const int n = mesh.polygonVertexCount(p, &status);
      if (!query.ok(status, __LINE__) || n < 3) continue;
      if (!query.ok(mesh.getPolygonVertices(p, vertices), __LINE__) ||
          !query.ok(mesh.getFaceNormalIds(p, normalIds), __LINE__))
        continue;
      // The normal ids run parallel to the vertex list and are read with the same corner number,
      // so a shorter list would be read past its end.
      if (normalIds.length() < vertices.length()) continue;
      for (int t = 0; t + 2 < n; ++t) {
        int triangle[3];
        if (!query.ok(mesh.getPolygonTriangleVertices(p, t, triangle), __LINE__)) continue;
        // Each corner by its place in the polygon; a vertex the polygon
        // does not have, or a point or normal the mesh lacks, drops it.
        int corner[3];
        bool usable = true;
        for (int k = 0; k < 3 && usable; ++k) {
          // The triangle query gives mesh-wide vertex ids, but normals and texture coordinates are
          // looked up by corner within the polygon. In a quad with vertices 10, 11, 12, 13 the
          // triangle 10, 12, 13 becomes the corners 0, 2, 3.
          corner[k] = cornerOf(vertices, triangle[k]);
          if (corner[k] < 0) {
            usable = false;
            break;
          }
          const int vertex = vertices[static_cast<unsigned int>(corner[k])];
          const int normal = normalIds[static_cast<unsigned int>(corner[k])];
          // The sign is tested before the cast, since -1 as unsigned would be a huge index.
          usable = vertex >= 0 && static_cast<unsigned int>(vertex) < points.length() && normal >= 0 &&
                   static_cast<unsigned int>(normal) < normals.length();
        }
        if (!usable) continue;
        const MFloatPoint& a = points[static_cast<unsigned int>(vertices[static_cast<unsigned int>(corner[0])])];
        const MFloatPoint& b = points[static_cast<unsigned int>(vertices[static_cast<unsigned int>(corner[1])])];
        const MFloatPoint& c = points[static_cast<unsigned int>(vertices[static_cast<unsigned int>(corner[2])])];
        if (samePoint(a, b) || samePoint(b, c) || samePoint(c, a)) continue;  // degenerate
        // Room for a whole triangle or nothing, so the arrays cannot end in the middle of one. The
        // break leaves this polygon's loop, not the group's.
        if (!positions.hasRoomFor(3)) break;
        for (int k = 0; k < 3; ++k) {
          const unsigned int local = static_cast<unsigned int>(corner[k]);
          const MFloatPoint& point = points[static_cast<unsigned int>(vertices[local])];
          // The index is taken before the append, when the count is the place the corner is about
          // to get: 0, 1, 2 for the first triangle and 3, 4, 5 for the second.
          positionIndices.append(static_cast<int>(positions.count()));
          positions.append({point.x, point.y, point.z});
          const MFloatVector& normal = normals[static_cast<unsigned int>(normalIds[local])];
          normalIndices.append(static_cast<int>(normalBuffer.count()));
          normalBuffer.append({normal.x, normal.y, normal.z});
          for (unsigned int s = 0; s < sets; ++s) {
            float u = 0, v = 0;
            // A corner without coordinates in the set takes (0, 0).
            if (!mesh.getPolygonUV(p, corner[k], u, v, &setNames[s])) u = v = 0;
            coordinateIndices[s].append(static_cast<int>(coordinates[s].count()));
            coordinates[s].append({u, v});
          }
        }
        // Added after all three corners, so the number of faces times 3 equals the number of
        // stored positions, normals and coordinates.
        faceSizes.append(3);
      }
    }

    // May be less than the bound: with a bound of 5 and two degenerate triangles, 3 faces and 9
    // corners are passed on.
    const std::size_t stored = faceSizes.count();
    if (stored == 0) continue;
    const std::size_t count = 3 * stored;
    const qel_float* coordinatePointers[2] = {nullptr, nullptr};
    std::size_t coordinateCounts[2] = {0, 0};
    // Strides in bytes: 8 for a u, v pair and 4 for an index. Entries beyond the number of sets
    // keep a null pointer and a count of 0.
    qel_int coordinateStrides[2] = {8, 8};
    const qel_int* indexPointers[2] = {nullptr, nullptr};
    qel_int indexStrides[2] = {4, 4};
    for (unsigned int s = 0; s < sets; ++s) {
      coordinatePointers[s] = &coordinates[s].data()->u;
      coordinateCounts[s] = count;
      indexPointers[s] = coordinateIndices[s].data();
    }
    // The pointers lead into this iteration's buffers, which are freed as soon as the iteration
    // ends.
    shapes[static_cast<std::size_t>(g)] = context.createMeshEx(
        &positions.data()->x, count, 12, &normalBuffer.data()->x, count, 12, nullptr, 0, 0,
        static_cast<qel_int>(sets), coordinatePointers, coordinateCounts, coordinateStrides, positionIndices.data(), 4,
        normalIndices.data(), 4, indexPointers, indexStrides, faceSizes.data(), stored);
  }
  return shapes;
}
