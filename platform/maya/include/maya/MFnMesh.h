#pragma once
// Polygon meshes: vertices, polygons and their vertex lists. The geometry
// lives in the mesh node's "outMesh" data.

#include <maya/MFloatPointArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MSpace.h>

class OPENMAYA_EXPORT MFnMesh : public MFnDagNode {
 public:
  MFnMesh() = default;
  MFnMesh(const MObject& object, MStatus* status = nullptr);
  MFnMesh(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kMesh; }

  // A new mesh shape under parentOrOwner (a transform; a new one when null).
  MObject create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                 const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                 const MObject& parentOrOwner = MObject::kNullObj, MStatus* status = nullptr);

  int numVertices(MStatus* status = nullptr) const;
  int numPolygons(MStatus* status = nullptr) const;
  int numFaceVertices(MStatus* status = nullptr) const;
  int polygonVertexCount(int polygonId, MStatus* status = nullptr) const;
  MStatus getPoints(MFloatPointArray& points, MSpace::Space space = MSpace::kObject) const;
  MStatus getPoints(MPointArray& points, MSpace::Space space = MSpace::kObject) const;
  MStatus getPoint(int vertexId, MPoint& point, MSpace::Space space = MSpace::kObject) const;
  MStatus setPoints(const MFloatPointArray& points, MSpace::Space space = MSpace::kObject);
  MStatus getPolygonVertices(int polygonId, MIntArray& vertexList) const;
  MStatus getVertices(MIntArray& vertexCount, MIntArray& vertexList) const;

 protected:
  bool compatible(const MObject& object) const override;
};
