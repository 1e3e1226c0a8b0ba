#pragma once
// The render context's own camera object: the renderer camera and the
// image plane of the host camera it follows. It is not in the context's
// object map; the context points it at the render camera (setNode) and its
// dirtiness is a flag of the context.
//
// A refresh makes the renderer camera (the scene's camera) the first time,
// translates the host camera (CameraTranslation.h) with the context's
// frame and camera type, and sets the scene's background image from the
// camera's first image plane when that is a visible image (type 0), placed
// and cached by the translation scope; an empty image otherwise. A camera
// without a host node gets an exposure of 1.
//
// The frame's aspect is the context's width / height; before a
// resolution is set (a height of 0) it is taken as 1.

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

  // How an image plane's picture is fitted to a width x height frame by the
  // camera's "filmFit" (0 fill, 1 horizontal, 2 vertical, 3 overscan): 2 for
  // the film gate's width, 3 for its height.
  static int imagePlaneFilmFitCode(int filmFit, std::uint32_t width, std::uint32_t height);

 private:
  MObject imagePlane;
  std::int16_t cameraType = 0;
  mxo::Camera camera;
};
