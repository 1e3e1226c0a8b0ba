#pragma once
// The renderer camera handle. Lens settings are made by the camera
// translation directly on the SDK handle; the record remembers the camera mode
// last set, so the mode is only sent when it changes.

#include <memory>

#include "wrapper/Object.h"

namespace mxo {

struct CameraData : ObjectData {
  const char* getTypeName() const override { return "Camera"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<CameraData>(); }
  int cameraMode = 0;
};

class Camera : public Object {
 public:
  using Data = CameraData;
  explicit Camera(std::shared_ptr<CameraData> record = nullptr);
  // Wraps a camera just created by the context, owned.
  Camera(void* handle, const Context& context);

  CameraData* data() const { return static_cast<CameraData*>(d_.get()); }
};

}  // namespace mxo
