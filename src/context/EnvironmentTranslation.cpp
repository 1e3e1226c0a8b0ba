/*
 * Turns environment and sky nodes into renderer lights. translateEnvironment chooses a path by
 * node type; the IBL and ambient paths create or reuse the light, give it an image and finish in
 * placeEnvironment. translateSky instead relies on a SkyBuilder, which tells when the sky image
 * must be computed again. The caller holds the lights and the sky image between calls, so update
 * true presupposes an earlier call that made the light.
 */
#include "context/EnvironmentTranslation.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnLight.h>
#include <maya/MPlug.h>
#include <maya/MTransformationMatrix.h>

#include <TolvanePelorin/qel.h>

#include "context/LightTranslation.h"
#include "context/MarloxEnvLight.h"
#include "context/VRayLights.h"
#include "lights/MarloxEnvironmentLight.h"
#include "lights/MarloxIBL.h"
#include "lights/MarloxSkyLocator.h"
#include "wrapper/MarloxError.h"

namespace {

// A 1 x 1 image of four 32-bit floats.
mxo::Image pixelImage(const mxo::Context& context, float r, float g, float b, float a) {
  // Four floats of 4 bytes make the 16 bytes given in the description below.
  const float pixel[4] = {r, g, b, a};
  const qel_image_format format{4, QEL_COMPONENT_TYPE_FLOAT32};
  const qel_image_desc desc{1, 1, 0, 16, 0};
  return mxo::Image(context, format, desc, pixel);
}

// Each failure, be it an unreadable node, a missing attribute or a failed read, gives 1, so the
// light stays unscaled and does not go black.
float nodeIntensity(const MObject& node) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (!status) return 1.0f;
  MPlug plug = fn.findPlug("intensity", true, &status);
  if (!status || plug.isNull()) return 1.0f;
  float value = 1.0f;
  return plug.getValue(value) ? value : 1.0f;
}

// The intensity scale and the scaled transform of an environment light.
void placeEnvironment(const mxo::EnvironmentLight& light, float intensity, const MMatrix& world) {
  // The intensity goes to the light's own scale and is not multiplied into the pixels, so an image
  // can be kept while the intensity changes.
  checkStatus(qelEnvironmentLightSetIntensityScale(light.getHandle(), intensity));
  float m[4][4];
  unitScaled(world).get(m);
  checkStatus(qelLightSetTransform(light.getHandle(), false, &m[0][0]));
}

bool hasTypeId(const MFnDependencyNode& fn, unsigned int id) { return fn.typeId().id() == id; }

}  // namespace

bool setEnvironmentLightColor(mxo::EnvironmentLight& light, const mxo::Context& context, float intensity,
                              const MColor& colour, const MMatrix& world, bool update) {
  if (!update) light = context.createEnvironmentLight();
  // Set on updates too, since a reused light may have been filled by a path that leaves the mark
  // alone.
  if (light.data()) light.data()->isConstantColor = true;
  light.setImage(pixelImage(context, colour.r, colour.g, colour.b, 1.0f));
  placeEnvironment(light, intensity, world);
  return true;
}

bool setEnvironmentLightImage(mxo::EnvironmentLight& light, const mxo::Context& context, const mxo::Image& image,
                              float intensity, const MMatrix& world, bool update) {
  if (!update) light = context.createEnvironmentLight();
  // With an empty image a reused light keeps its picture, while a new one is placed without any.
  if (image.isValid()) light.setImage(image);
  placeEnvironment(light, intensity, world);
  return true;
}

bool translateIBLImage(mxo::EnvironmentLight& light, const mxo::Image& image, const mxo::Context& context,
                       const MObject& node, const MMatrix& world, bool update) {
  return setEnvironmentLightImage(light, context, image, nodeIntensity(node), world, update);
}

bool translateIBLWhite(mxo::EnvironmentLight& light, const mxo::Context& context, const MObject& node,
                       const MMatrix& world, bool update) {
  const float intensity = nodeIntensity(node);
  if (!update) light = context.createEnvironmentLight();
  // White is set directly here. Going through setEnvironmentLightColor would also mark the light
  // as a constant colour, which this path does not do.
  light.setImage(pixelImage(context, 1.0f, 1.0f, 1.0f, 1.0f));
  placeEnvironment(light, intensity, world);
  return true;
}

bool translateAmbientLight(mxo::EnvironmentLight& light, const mxo::Context& context, const MObject& node,
                           const MMatrix& world, bool update) {
  const float intensity = nodeIntensity(node);
  // color() does not include the intensity, so sending that separately as the scale does not count
  // it twice.
  const MColor colour = MFnLight(node).color();
  return setEnvironmentLightColor(light, context, intensity, colour, world, update);
}

bool translateEnvironment(mxo::EnvironmentLight& light, const mxo::Image& image, const mxo::Context& context,
                          Galvor::Scope& scope, const MObject& node, const MMatrix& world, bool update) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (!status) return false;
  // Only this branch uses the image argument; the other node types ignore it.
  if (hasTypeId(fn, MarloxIBL::kTypeIdValue))
    return image.isValid() ? translateIBLImage(light, image, context, node, world, update)
                           : translateIBLWhite(light, context, node, world, update);
  if (fn.typeName() == "ambientLight") return translateAmbientLight(light, context, node, world, update);
  if (hasTypeId(fn, MarloxEnvironmentLight::kTypeIdValue))
    return setEnvironmentFromEnvLightNode(light, context, node, world, update);
  if (Galvor::VRay::isVRayDomeLight(fn))
    return Galvor::VRay::translateDomeLight(light, context, scope, node, world, update);
  return false;
}

bool translateSky(mxo::EnvironmentLight& skyLight, mxo::DirectionalLight& sunLight, mxo::Image& skyImage,
                  SkyBuilder& builder, const mxo::Context& context, const MObject& node, const MMatrix& world,
                  bool update) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (!status) return false;
  // A V-Ray sun returns before the builder, the sky image or the sky light is touched, and its
  // world matrix is not passed on.
  if (Galvor::VRay::isVRaySun(fn)) return Galvor::VRay::translateSun(sunLight, context, node, update);
  if (!hasTypeId(fn, MarloxSkyLocator::kTypeIdValue)) return false;
  if (!update) skyLight = context.createEnvironmentLight();
  // The image is computed again only when what it shows changed; a new
  // light (or a missing image) takes the one there is.
  const bool changed = builder.refresh();
  if (changed || !skyImage.isValid()) builder.buildImage(context, skyImage);
  // On an unchanged update with a valid image, neither the build nor this call runs, and only the
  // transform and intensity are sent.
  if (changed || !update) skyLight.setImage(skyImage);

  // The angles are in radians: a sky rotation of 0.5 turns the image by -0.5 about Y.
  const double rotation[3] = {0.0, -static_cast<double>(builder.getSkyRotation()), 0.0};
  MTransformationMatrix turn;
  turn.setRotation(rotation, MTransformationMatrix::kXYZ);
  // Maya multiplies row vectors from the left, so the turn comes first, in the sky's own space,
  // and the node's transform is applied to the result.
  float m[4][4];
  (turn.asMatrix() * world).get(m);
  checkStatus(qelLightSetTransform(skyLight.getHandle(), false, &m[0][0]));
  // The intensity comes from the builder, not from nodeIntensity as for the IBL and ambient
  // lights.
  checkStatus(qelEnvironmentLightSetIntensityScale(skyLight.getHandle(), builder.getIntensity()));
  return true;
}
