#pragma once
// NURBS surfaces: control vertices, knots, degrees and forms, points on the
// surface, and tessellation into a polygon mesh. The surface lives in the
// shape's "create" input when that is connected, else in its "cached"
// surface (what a scene file stores, or what create makes).

#include <maya/MDoubleArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MSpace.h>
#include <maya/MVector.h>

class MTesselationParams;

class OPENMAYA_EXPORT MFnNurbsSurface : public MFnDagNode {
 public:
  enum Form { kInvalid = 0, kOpen = 1, kClosed = 2, kPeriodic = 3, kLast = 4 };

  MFnNurbsSurface() = default;
  MFnNurbsSurface(const MObject& object, MStatus* status = nullptr);
  MFnNurbsSurface(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kNurbsSurface; }

  // A new surface shape under parentOrOwner (a new transform when null,
  // which is then returned). The knots are the host's: numCVs + degree - 1
  // per direction; the CVs u-major (V varies fastest), w the weight.
  MObject create(const MPointArray& controlVertices, const MDoubleArray& uKnotSequences,
                 const MDoubleArray& vKnotSequences, unsigned int degreeInU, unsigned int degreeInV, Form formU,
                 Form formV, bool createRational, const MObject& parentOrOwner = MObject::kNullObj,
                 MStatus* status = nullptr);

  int numCVsInU(MStatus* status = nullptr) const;
  int numCVsInV(MStatus* status = nullptr) const;
  int numKnotsInU(MStatus* status = nullptr) const;
  int numKnotsInV(MStatus* status = nullptr) const;
  int numSpansInU(MStatus* status = nullptr) const;
  int numSpansInV(MStatus* status = nullptr) const;
  int degreeU(MStatus* status = nullptr) const;
  int degreeV(MStatus* status = nullptr) const;
  Form formInU(MStatus* status = nullptr) const;
  Form formInV(MStatus* status = nullptr) const;
  MStatus getKnotsInU(MDoubleArray& knots) const;
  MStatus getKnotsInV(MDoubleArray& knots) const;
  MStatus getCVs(MPointArray& points, MSpace::Space space = MSpace::kObject) const;
  MStatus getKnotDomain(double& startU, double& endU, double& startV, double& endV) const;
  MStatus getPointAtParam(double u, double v, MPoint& point, MSpace::Space space = MSpace::kObject) const;

  // The surface as a polygon mesh, a new mesh shape under parentOrOwner (a
  // new transform when null, which is then returned). Main thread.
  MObject tesselate(const MTesselationParams& params, const MObject& parentOrOwner = MObject::kNullObj,
                    MStatus* status = nullptr);

 protected:
  bool compatible(const MObject& object) const override;
};
