/*
 * Pairs a family of record types with a family of light handles. Each record names its kind and
 * can make an empty record of that same kind; each light class passes its record up through Light
 * to Object, which holds it. Only the environment light's record adds fields, so only that one has
 * its own destructor and releaseFields, and only that light redeclares data().
 */
#pragma once
// The renderer light handles. Power, cone and other settings are made by the
// translators directly on the SDK handle.

#include <memory>

#include "wrapper/Image.h"
#include "wrapper/Object.h"

namespace mxo {

// A declaration is enough because Shape appears here only by reference, while Image is a record
// member and needs its full type.
class Shape;

// Each derived record overrides both methods again; one that left out freshRecord would produce a
// plain LightData.
struct LightData : ObjectData {
  const char* getTypeName() const override { return "Light"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<LightData>(); }
};
struct DirectionalLightData : LightData {
  const char* getTypeName() const override { return "DirectionalLight"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<DirectionalLightData>(); }
};
struct PointLightData : LightData {
  const char* getTypeName() const override { return "PointLight"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<PointLightData>(); }
};
struct SpotLightData : LightData {
  const char* getTypeName() const override { return "SpotLight"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<SpotLightData>(); }
};
struct IESLightData : LightData {
  const char* getTypeName() const override { return "IESLight"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<IESLightData>(); }
};
struct EnvironmentLightData : LightData {
  // Called here because a release() made from a base destructor could no longer reach the
  // releaseFields below: by then virtual calls resolve to the base.
  ~EnvironmentLightData() override { release(); }
  const char* getTypeName() const override { return "EnvironmentLight"; }
  std::shared_ptr<ObjectData> freshRecord() const override { return std::make_shared<EnvironmentLightData>(); }
  Image image;
  // The light shows one uniform colour instead of an image.
  bool isConstantColor = false;

 protected:
  // A new field that holds another renderer object has to be dropped here too.
  void releaseFields() override { image.drop(); }
};

class Light : public Object {
 public:
  using Data = LightData;
  explicit Light(std::shared_ptr<LightData> record = nullptr);

  // Reported on failure.
  void setTransform(const float* matrix, bool transpose) const;

  // The cast holds for all the light kinds, because their records derive from LightData.
  LightData* data() const { return static_cast<LightData*>(d_.get()); }

 protected:
  // Protected, so outside code wraps a handle through a concrete light class, which supplies the
  // matching record. The record must not be null, as no fresh one is made here.
  Light(void* handle, const Context& context, std::shared_ptr<LightData> record);
};

class DirectionalLight : public Light {
 public:
  using Data = DirectionalLightData;
  explicit DirectionalLight(std::shared_ptr<DirectionalLightData> record = nullptr);
  // Object receives the handle as owned, so a handle should be wrapped only once.
  DirectionalLight(void* handle, const Context& context);
};

class PointLight : public Light {
 public:
  using Data = PointLightData;
  explicit PointLight(std::shared_ptr<PointLightData> record = nullptr);
  PointLight(void* handle, const Context& context);
};

class SpotLight : public Light {
 public:
  using Data = SpotLightData;
  explicit SpotLight(std::shared_ptr<SpotLightData> record = nullptr);
  SpotLight(void* handle, const Context& context);
};

class IESLight : public Light {
 public:
  using Data = IESLightData;
  explicit IESLight(std::shared_ptr<IESLightData> record = nullptr);
  IESLight(void* handle, const Context& context);
};

class EnvironmentLight : public Light {
 public:
  using Data = EnvironmentLightData;
  explicit EnvironmentLight(std::shared_ptr<EnvironmentLightData> record = nullptr);
  EnvironmentLight(void* handle, const Context& context);

  // Each reported on failure. The image is kept in the record; portals are
  // kept alive by the light and addressed in the context's last scene.
  void setImage(const Image& image) const;
  void setLightIntensityScale(float scale) const;
  void attachPortal(const Shape& shape) const;
  void detachPortal(const Shape& shape) const;

  // Hides Light::data() and does not override it, so through a Light reference the image and the
  // colour flag are out of reach without a cast.
  EnvironmentLightData* data() const { return static_cast<EnvironmentLightData*>(d_.get()); }
};

}  // namespace mxo
