#pragma once
// The render context's own camera object: the renderer camera and the
// image plane of the host camera it follows. It is not in the context's
// object map; the context points it at the render camera (setNode) and its
// dirtiness is a flag of the context.
//
// What a refresh does so far: it makes the renderer camera (the scene's
// camera) on the first refresh, gives a camera without a host node an
// exposure of 1, clears the background image, and keeps its callbacks and
// state hash. The lens, the transform and the image plane come with the
// camera translation.

#include <cstdint>

#include <maya/MDagPath.h>
#include <maya/MObject.h>

#include "context/MarloxObject.h"
#include "wrapper/Camera.h"

class MarloxCamera : public MarloxNode {
 public:
  MarloxCamera(MarloxContext* context, const MDagPath& path);
  ~MarloxCamera() override;

  // A new empty camera and no callbacks.
  void clear() override;
  void refresh() override;
  // The DAG callbacks, and those of the image plane when there is one.
  void registerCallbacks() override;

  void setCameraType(std::int16_t type) { cameraType = type; }
  std::int16_t getCameraType() const { return cameraType; }
  const mxo::Camera& getCamera() const { return camera; }
  const MObject& getImagePlane() const { return imagePlane; }

  // The material swatches' camera: 100 mm lens at (0, 0, 7.5) looking at
  // the origin, no depth of field.
  void setupSwatchCamera();

 private:
  MObject imagePlane;
  std::int16_t cameraType = 0;
  mxo::Camera camera;
};
