#pragma once
// Polygon meshes: vertices, polygons and their vertex lists, per-face-vertex
// normals, UV sets, triangles and smoothed copies. The geometry lives in the
// mesh node's "outMesh" data (its input mesh when it has construction
// history, else the shape's own components).
//
// A function set keeps the mesh data it last read while the graph is
// unchanged, so that per-polygon queries cost little. Edits (setPoints,
// UVs, normals, edge smoothing) apply to meshes without construction
// history; on a mesh fed by another node they fail.

#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MSpace.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MVector.h>

class MDGModifier;
class MMeshSmoothOptions;

class OPENMAYA_EXPORT MFnMesh : public MFnDagNode {
 public:
  MFnMesh() = default;
  MFnMesh(const MObject& object, MStatus* status = nullptr);
  MFnMesh(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kMesh; }
  MStatus setObject(const MObject& object) override;
  MStatus setObject(const MDagPath& path);

  // A new mesh shape under parentOrOwner (a transform; a new one when null,
  // and then the transform is returned). Its edges are hard.
  MObject create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                 const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                 const MObject& parentOrOwner = MObject::kNullObj, MStatus* status = nullptr);
  // The same with a first UV set ("map1") holding the given UVs, to be
  // assigned to face-vertices with assignUVs.
  MObject create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                 const MIntArray& polygonCounts, const MIntArray& polygonConnects, const MFloatArray& uArray,
                 const MFloatArray& vArray, const MObject& parentOrOwner = MObject::kNullObj,
                 MStatus* status = nullptr);

  // Counts.
  int numVertices(MStatus* status = nullptr) const;
  int numPolygons(MStatus* status = nullptr) const;
  int numFaceVertices(MStatus* status = nullptr) const;
  int numEdges(MStatus* status = nullptr) const;
  int numNormals(MStatus* status = nullptr) const;
  int polygonVertexCount(int polygonId, MStatus* status = nullptr) const;

  // Points.
  MStatus getPoints(MFloatPointArray& points, MSpace::Space space = MSpace::kObject) const;
  MStatus getPoints(MPointArray& points, MSpace::Space space = MSpace::kObject) const;
  MStatus getPoint(int vertexId, MPoint& point, MSpace::Space space = MSpace::kObject) const;
  MStatus setPoints(const MFloatPointArray& points, MSpace::Space space = MSpace::kObject);
  MStatus setPoints(const MPointArray& points, MSpace::Space space = MSpace::kObject);

  // Topology.
  MStatus getPolygonVertices(int polygonId, MIntArray& vertexList) const;
  MStatus getVertices(MIntArray& vertexCount, MIntArray& vertexList) const;
  MStatus getEdgeVertices(int edgeId, int vertexList[2]) const;
  bool isEdgeSmooth(int edgeId, MStatus* status = nullptr) const;
  MStatus setEdgeSmoothing(int edgeId, bool smooth = true);
  MStatus cleanupEdgeSmoothing() { return MS::kSuccess; }

  // Normals: one per normal id; each face-vertex names one.
  MStatus getNormals(MFloatVectorArray& normals, MSpace::Space space = MSpace::kObject) const;
  MStatus getFaceNormalIds(int faceIndex, MIntArray& normals) const;
  MStatus getNormalIds(MIntArray& normalIdCounts, MIntArray& normalIds) const;
  MStatus getFaceVertexNormal(int faceIndex, int vertexIndex, MVector& normal,
                              MSpace::Space space = MSpace::kObject) const;
  // The face's unit Newell normal.
  MStatus getPolygonNormal(int polygonId, MVector& normal, MSpace::Space space = MSpace::kObject) const;
  // Sets (locks) the normal of one face-vertex.
  MStatus setFaceVertexNormal(const MVector& normal, int faceId, int vertexId,
                              MSpace::Space space = MSpace::kObject, MDGModifier* modifier = nullptr);

  // UV sets. A null or empty set name means the current set.
  int numUVSets(MStatus* status = nullptr) const;
  MStatus getUVSetNames(MStringArray& setNames) const;
  MString currentUVSetName(MStatus* status = nullptr, int instance = -1) const;
  MStatus setCurrentUVSetName(const MString& setName, MDGModifier* modifier = nullptr, MIntArray* instances = nullptr);
  // A new empty set; the name is made unique ("uvSet", "uvSet1" ...).
  MStatus createUVSet(MString& uvSetName, MDGModifier* modifier = nullptr, const MIntArray* instances = nullptr);
  MString createUVSetWithName(const MString& uvSetName, MDGModifier* modifier = nullptr,
                              const MIntArray* instances = nullptr, MStatus* status = nullptr);
  MStatus deleteUVSet(const MString& setName, MDGModifier* modifier = nullptr, MIntArray* instances = nullptr);
  int numUVs(MStatus* status = nullptr) const;
  int numUVs(const MString& uvSet, MStatus* status = nullptr) const;
  MStatus getUVs(MFloatArray& uArray, MFloatArray& vArray, const MString* uvSet = nullptr) const;
  MStatus setUVs(const MFloatArray& uArray, const MFloatArray& vArray, const MString* uvSet = nullptr);
  // Per face the number of its face-vertices with UVs (0 or all of them),
  // and their UV ids.
  MStatus getAssignedUVs(MIntArray& uvCounts, MIntArray& uvIds, const MString* uvSet = nullptr) const;
  MStatus assignUVs(const MIntArray& uvCounts, const MIntArray& uvIds, const MString* uvSet = nullptr);
  MStatus assignUV(int polygonId, int vertexIndex, int uvId, const MString* uvSet = nullptr);
  MStatus clearUVs(const MString* uvSet = nullptr);
  // A face-vertex's UV; a failure when it has none in that set (u and v are
  // then left as they were).
  MStatus getPolygonUV(int polygonId, int vertexIndex, float& u, float& v, const MString* uvSet = nullptr) const;
  MStatus getPolygonUVid(int polygonId, int vertexIndex, int& uvId, const MString* uvSet = nullptr) const;

  // Triangles: n - 2 per face of n vertices, by ear clipping of the face on
  // its best plane (concave faces included), each as three mesh vertex ids.
  MStatus getPolygonTriangleVertices(int polygonId, int triangleId, int vertexList[3]) const;
  MStatus getTriangles(MIntArray& triangleCounts, MIntArray& triangleVertices) const;

  // A smoothed copy (Catmull-Clark subdivision) as a new mesh shape under
  // parentOrOwner (a new transform when null, which is then returned). No
  // options: the mesh's own smooth-preview attributes.
  MObject generateSmoothMesh(const MObject& parentOrOwner = MObject::kNullObj, MMeshSmoothOptions* options = nullptr,
                             MStatus* status = nullptr);

  MStatus updateSurface() { return MS::kSuccess; }

 protected:
  bool compatible(const MObject& object) const override;

 private:
  // The mesh data read (an MFn::kMeshData object), kept while the host's
  // graph and evaluation time stay as they were.
  const void* geometry(MStatus* status = nullptr) const;
  void forgetGeometry() const { cachedStamp_ = ~0ull; }

  mutable MObject cachedData_;
  mutable const void* cachedGeometry_ = nullptr;
  mutable unsigned long long cachedStamp_ = ~0ull;
  mutable double cachedFrame_ = 0;
  mutable const void* cachedNode_ = nullptr;
};
