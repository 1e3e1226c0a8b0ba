#pragma once
// What Viewport 2.0 tells the operations of a frame about it: the size of
// the target being drawn, and the object types a scene render may leave out.
// MDrawContext is the frame context handed to a user operation's execute.

#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

namespace MHWRender {

class OPENMAYA_EXPORT MFrameContext {
 public:
  // The object types a scene render can exclude, one bit each, as the host
  // numbers them.
  enum ExclusionFlags : MUint64 {
    kExcludeNone = 0,
    kExcludeNurbsCurves = MUint64(1) << 0,
    kExcludeNurbsSurfaces = MUint64(1) << 1,
    kExcludeMeshes = MUint64(1) << 2,
    kExcludePlanes = MUint64(1) << 3,
    kExcludeLights = MUint64(1) << 4,
    kExcludeCameras = MUint64(1) << 5,
    kExcludeJoints = MUint64(1) << 6,
    kExcludeIkHandles = MUint64(1) << 7,
    kExcludeDeformers = MUint64(1) << 8,
    kExcludeDynamics = MUint64(1) << 9,
    kExcludeParticleInstancers = MUint64(1) << 10,
    kExcludeLocators = MUint64(1) << 11,
    kExcludeDimensions = MUint64(1) << 12,
    kExcludeSelectHandles = MUint64(1) << 13,
    kExcludePivots = MUint64(1) << 14,
    kExcludeTextures = MUint64(1) << 15,
    kExcludeGrid = MUint64(1) << 16,
    kExcludeCVs = MUint64(1) << 17,
    kExcludeHulls = MUint64(1) << 18,
    kExcludeStrokes = MUint64(1) << 19,
    kExcludeSubdivSurfaces = MUint64(1) << 20,
    kExcludeFluids = MUint64(1) << 21,
    kExcludeFollicles = MUint64(1) << 22,
    kExcludeHairSystems = MUint64(1) << 23,
    kExcludeImagePlane = MUint64(1) << 24,
    kExcludeNCloths = MUint64(1) << 25,
    kExcludeNRigids = MUint64(1) << 26,
    kExcludeDynamicConstraints = MUint64(1) << 27,
    kExcludeManipulators = MUint64(1) << 28,
    kExcludeNParticles = MUint64(1) << 29,
    kExcludeMotionTrails = MUint64(1) << 30,
    kExcludeHoldOuts = MUint64(1) << 31,
    kExcludeAll = ~MUint64(0)
  };

  // The target's size in pixels.
  MStatus getRenderTargetSize(int& width, int& height) const;
  // The panel being drawn ("" outside a frame).
  MString destinationName() const { return destination_; }

 protected:
  friend struct FrameAccess;
  MFrameContext() = default;
  MString destination_;
  int width_ = 0;
  int height_ = 0;
};

class OPENMAYA_EXPORT MDrawContext : public MFrameContext {
 protected:
  friend struct FrameAccess;
  MDrawContext() = default;
};

}  // namespace MHWRender
