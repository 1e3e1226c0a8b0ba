/*
 * Both constructors hand Object a CameraData record, a fresh one for null, which data() relies on
 * when casting.
 */
#include "wrapper/Camera.h"

namespace mxo {

Camera::Camera(std::shared_ptr<CameraData> record)
    : Object(record ? std::shared_ptr<ObjectData>(std::move(record)) : std::make_shared<CameraData>()) {}

Camera::Camera(void* handle, const Context& context) : Object(handle, context, true, std::make_shared<CameraData>()) {}

}  // namespace mxo
