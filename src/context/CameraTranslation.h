#pragma once
// The translation of a host camera into the renderer camera: the camera
// mode of the render settings' camera type, the lens or the orthographic
// frame, depth of field, the sensor fitted to the frame by the camera's
// film fit, and the eye, target and up vector.
//
// Units: the eye point reaches the renderer in its units, 0.01 of the
// host's centimetres, as do the focus distance and the orthographic width;
// the film apertures go from inches to millimetres (x 25.4).

#include <maya/MMatrix.h>
#include <maya/MObject.h>

#include "wrapper/Camera.h"

// Sets the renderer camera from the camera node and its world matrix.
// ignoreOverscan: the frame is the film gate itself (overscan 1). aspect:
// the frame's width / height. fitToAspect: the sensor takes the frame's
// aspect by the film fit; otherwise it is the film gate. cameraType: the
// render settings' camera type (getCameraModeForType). The mode is sent
// only when it differs from the one the camera last got. Always true.
bool translateCamera(mxo::Camera& camera, const MObject& cameraNode, const MMatrix& world, bool ignoreOverscan,
                     float aspect, bool fitToAspect, int cameraType);
