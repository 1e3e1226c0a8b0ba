#pragma once
// Subdivision surfaces, as far as renderers need them: a base mesh and its
// tessellation into polygons. The stand-in keeps a subdivision surface as
// its base mesh (the shape's "create" input, else its "cached" mesh) and
// tessellates it by Catmull-Clark subdivision of that mesh, depth levels.

#include <maya/MFloatPointArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MIntArray.h>

class OPENMAYA_EXPORT MFnSubd : public MFnDagNode {
 public:
  MFnSubd() = default;
  MFnSubd(const MObject& object, MStatus* status = nullptr);
  MFnSubd(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kSubdiv; }

  // A new subdivision surface over the base mesh, under parentOrOwner (a
  // new transform when null, which is then returned).
  MObject createBaseMesh(bool reverseNormal, int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                         const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                         const MObject& parentOrOwner = MObject::kNullObj, MStatus* status = nullptr);
  int vertexBaseMeshCount(MStatus* status = nullptr) const;
  int polygonBaseMeshCount(MStatus* status = nullptr) const;

  // The surface as a polygon mesh under parentOrOwner: depth levels of
  // subdivision (at least 0). uniform and sampleCount have no effect here.
  MObject tesselate(bool uniform, int depth, int sampleCount, const MObject& parentOrOwner = MObject::kNullObj,
                    MStatus* status = nullptr);

 protected:
  bool compatible(const MObject& object) const override;
};
