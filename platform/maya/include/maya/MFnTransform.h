/*
 * Creates transform nodes and reads or writes their placement, either one part at a time or as a
 * whole MTransformationMatrix. Translation calls need a coordinate space from the caller; rotation
 * and scale calls take none.
 */
#pragma once
// Function set of transforms. Rotations are in radians, as the rotate
// attributes hold them (MEL shows them in the scene's angle unit).

#include <maya/MFnDagNode.h>
#include <maya/MSpace.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVector.h>

class OPENMAYA_EXPORT MFnTransform : public MFnDagNode {
 public:
  MFnTransform() = default;
  MFnTransform(const MObject& object, MStatus* status = nullptr);
  MFnTransform(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kTransform; }

  MObject create(const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);

  MVector getTranslation(MSpace::Space space, MStatus* status = nullptr) const;
  MVector translation(MSpace::Space space, MStatus* status = nullptr) const { return getTranslation(space, status); }
  MStatus setTranslation(const MVector& v, MSpace::Space space);
  // The array parameter is really a pointer, so the compiler does not check its size: pass room
  // for three doubles. Keep the order with the angles, because the same three angles in another
  // order give a different orientation.
  MStatus getRotation(double rotation[3], MTransformationMatrix::RotationOrder& order) const;
  MStatus setRotation(const double rotation[3], MTransformationMatrix::RotationOrder order);
  MStatus getScale(double scale[3]) const;
  MStatus setScale(const double scale[3]);
  MTransformationMatrix::RotationOrder rotationOrder(MStatus* status = nullptr) const;
  MTransformationMatrix transformation(MStatus* status = nullptr) const;
  MStatus set(const MTransformationMatrix& transform);

 protected:
  bool compatible(const MObject& object) const override;
};
