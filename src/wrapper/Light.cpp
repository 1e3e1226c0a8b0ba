/*
 * Sends light settings to the SDK and keeps the light's record in step with them. The handle
 * constructors pair a new SDK light with a record of the matching kind. An environment light's
 * image and portal calls change the record as well as the SDK object, and they check the status
 * last, because checkStatus can throw and would then skip the record update.
 */
#include "wrapper/Light.h"

#include <TolvanePelorin/qel.h>

#include "wrapper/Context.h"
#include "wrapper/MarloxError.h"
#include "wrapper/Shape.h"

namespace mxo {

namespace {

// D is deduced from the argument, so a null LightData pointer becomes a plain LightData, not a
// record of a derived kind.
template <class D>
std::shared_ptr<ObjectData> orFresh(std::shared_ptr<D> record) {
  return record ? std::shared_ptr<ObjectData>(std::move(record)) : std::make_shared<D>();
}

// Null when the context holds no record or has not created a scene yet.
void* lastSceneOf(const Context& context) {
  ContextData* d = context.data();
  return d ? d->lastScene : nullptr;
}

}  // namespace

Light::Light(std::shared_ptr<LightData> record) : Object(orFresh(std::move(record))) {}

Light::Light(void* handle, const Context& context, std::shared_ptr<LightData> record)
    : Object(handle, context, true, std::move(record)) {}

void Light::setTransform(const float* matrix, bool transpose) const {
  checkStatus(qelLightSetTransform(getHandle(), transpose ? QEL_TRUE : QEL_FALSE, matrix));
}

// Null is replaced before Light sees it, since Light's own fallback would make a plain LightData
// with the wrong type name. The other light kinds do the same, and EnvironmentLight also needs it
// for the cast in its data().
DirectionalLight::DirectionalLight(std::shared_ptr<DirectionalLightData> record) : Light(record ? record : std::make_shared<DirectionalLightData>()) {}
DirectionalLight::DirectionalLight(void* handle, const Context& context)
    : Light(handle, context, std::make_shared<DirectionalLightData>()) {}

PointLight::PointLight(std::shared_ptr<PointLightData> record) : Light(record ? record : std::make_shared<PointLightData>()) {}
PointLight::PointLight(void* handle, const Context& context) : Light(handle, context, std::make_shared<PointLightData>()) {}

SpotLight::SpotLight(std::shared_ptr<SpotLightData> record) : Light(record ? record : std::make_shared<SpotLightData>()) {}
SpotLight::SpotLight(void* handle, const Context& context) : Light(handle, context, std::make_shared<SpotLightData>()) {}

IESLight::IESLight(std::shared_ptr<IESLightData> record) : Light(record ? record : std::make_shared<IESLightData>()) {}
IESLight::IESLight(void* handle, const Context& context) : Light(handle, context, std::make_shared<IESLightData>()) {}

EnvironmentLight::EnvironmentLight(std::shared_ptr<EnvironmentLightData> record)
    : Light(record ? record : std::make_shared<EnvironmentLightData>()) {}
EnvironmentLight::EnvironmentLight(void* handle, const Context& context)
    : Light(handle, context, std::make_shared<EnvironmentLightData>()) {}

void EnvironmentLight::setImage(const Image& image) const {
  int status = qelEnvironmentLightSetImage(getHandle(), image.getHandle());
  // Assigned after the SDK call, so the record holds the previous image until the light has been
  // given the new one.
  data()->image = image;
  checkStatus(status);
}

void EnvironmentLight::setLightIntensityScale(float scale) const {
  checkStatus(qelEnvironmentLightSetIntensityScale(getHandle(), scale));
}

void EnvironmentLight::attachPortal(const Shape& shape) const {
  int status = qelEnvironmentLightAttachPortal(lastSceneOf(getContext()), getHandle(), shape.getHandle());
  if (shape.isValid()) data()->keepAlive.insert(shape);
  checkStatus(status);
}

void EnvironmentLight::detachPortal(const Shape& shape) const {
  int status = qelEnvironmentLightDetachPortal(lastSceneOf(getContext()), getHandle(), shape.getHandle());
  // Erased only after the SDK call, since dropping the shape first could release it while the
  // light still uses it as a portal.
  data()->keepAlive.erase(shape);
  checkStatus(status);
}

}  // namespace mxo
