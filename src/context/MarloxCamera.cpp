#include "context/MarloxCamera.h"

#include <limits>

#include <maya/MNodeMessage.h>

#include <TolvanePelorin/qel.h>

#include "context/MarloxContext.h"
#include "wrapper/Image.h"
#include "wrapper/MarloxError.h"

MarloxCamera::MarloxCamera(MarloxContext* context, const MDagPath& path) : MarloxNode(context, path) {}

MarloxCamera::~MarloxCamera() { clear(); }

void MarloxCamera::clear() {
  camera = mxo::Camera();
  removeCallbacks();
}

void MarloxCamera::refresh() {
  mxo::Scene s = scene();
  if (!camera.isValid()) {
    camera = rendererContext().createCamera();
    s.setCamera(camera);
  }
  MDagPath path = dagPath();
  if (path.isValid()) {
    // The camera translation sets the lens and the transform and finds the
    // image plane here; without an image plane the background is empty.
    s.setBackgroundImage(mxo::Image());
  } else {
    checkStatus(qelCameraSetExposure(camera.getHandle(), 1.0f));
  }
  registerCallbacks();
  if (callbackIds.empty()) registerCallbacks();
  finishRefresh();
}

void MarloxCamera::registerCallbacks() {
  MarloxNode::registerCallbacks();
  if (!context_ || context_->callbacksDisabled() || imagePlane.isNull()) return;
  addCallback(MNodeMessage::addNodeDirtyCallback(imagePlane, &MarloxObject::nodeDirtyCallback, this));
  addCallback(MNodeMessage::addNodeDirtyPlugCallback(imagePlane, &MarloxObject::plugDirtyCallback, this));
}

void MarloxCamera::setupSwatchCamera() {
  camera = rendererContext().createCamera();
  scene().setCamera(camera);
  void* handle = camera.getHandle();
  checkStatus(qelCameraSetMode(handle, 1));
  checkStatus(qelCameraSetFocalLength(handle, 100.0f));
  checkStatus(qelCameraSetFocusDistance(handle, 10.0f));
  checkStatus(qelCameraSetFStop(handle, std::numeric_limits<float>::max()));
  checkStatus(qelCameraSetSensorSize(handle, 35.0f, 35.0f));
  checkStatus(qelCameraLookAt(handle, 0.0f, 0.0f, 7.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f));
}
