// V-Ray lights: the bridges from the records into renderer objects.
#include <cmath>

#include <maya/MTransformationMatrix.h>

#include <TolvanePelorin/qel.h>

#include "context/EnvironmentTranslation.h"
#include "context/LightTranslation.h"
#include "context/SwatchSphere.h"
#include "context/VRayLights.h"
#include "wrapper/MarloxError.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace Galvor {
namespace VRay {

namespace {

mxo::Value emission(const MColor& e) { return mxo::Value(e.r, e.g, e.b, 0.0f); }

// What the sphere and rectangle lights share once their matrix and
// emission are known: the update of an existing shape, or a new one with
// its emissive material and its see-through second material, and the
// visibility of both.
bool emissiveShape(TranslatedLight& light, const mxo::MaterialSystem& materialSystem, const MMatrix& matrix,
                   const MColor& e, bool enabled, bool invisible, bool alreadyCreated,
                   mxo::Shape (*makeShape)(const mxo::Context&), const mxo::Context& context) {
  float m[4][4];
  matrix.get(m);
  if (alreadyCreated) {
    // An update needs the shape that an earlier call made; false tells the caller that there is
    // none.
    if (!light.shape.isValid()) return false;
    checkStatus(qelShapeSetTransform(light.shape.getHandle(), false, &m[0][0]));
    // An update refreshes just the matrix and the colour here; the materials and the shadow
    // settings stay as the creation left them.
    if (light.emissiveShader.isValid()) light.emissiveShader.setValue("color", emission(e));
  } else {
    // Materials already held by the light are reused, so a shape made anew does not replace them.
    if (!light.emissiveShader.isValid())
      light.emissiveShader = mxo::Shader::createPlain(materialSystem, QEL_MATERIAL_NODE_EMISSIVE);
    if (!light.emissiveNode.isValid()) {
      light.emissiveNode = mxo::Shader::createPlain(materialSystem, QEL_MATERIAL_NODE_TRANSPARENT);
      light.emissiveNode.setValue("color", mxo::Value(1.0f, 1.0f, 1.0f, 1.0f));
    }
    light.shape = makeShape(context);
    checkStatus(qelShapeSetTransform(light.shape.getHandle(), false, &m[0][0]));
    light.shape.setShader(light.emissiveShader);
    checkStatus(qelShapeSetShadowCatcher(light.shape.getHandle(), false));
    checkStatus(qelShapeSetShadow(light.shape.getHandle(), false));
    light.emissiveShader.setValue("color", emission(e));
    light.isAreaShape = true;
  }
  if (light.shape.isValid()) {
    checkStatus(qelShapeSetVisibility(light.shape.getHandle(), enabled));
    // An invisible light that is enabled keeps the general flag and has just the primary one
    // cleared; a disabled one loses both.
    checkStatus(qelShapeSetVisibilityPrimaryOnly(light.shape.getHandle(), enabled && !invisible));
  }
  return true;
}

}  // namespace

// Lights the environment with an image when one can be loaded and with a flat colour otherwise.
// The image is scaled by the dome's intensity; the tint worked out before it goes just to the
// colour path.
bool translateDomeLight(mxo::EnvironmentLight& light, const mxo::Context& context, Scope& scope, const MObject& node,
                        const MMatrix& transform, bool alreadyCreated) {
  const VRayLightDomeShapeData dome = readDomeLightData(node);
  // A disabled dome counts as handled: true is returned and the light is left as it was.
  if (!dome.enabled) return true;
  MColor tint = dome.color;
  mxo::Image image;
  if (dome.useDomeTex) {
    tint = dome.multiplyByTheLightColor ? dome.color * dome.textureColor : dome.textureColor;
    if (dome.texturePath.length() > 0) image = scope.getImage(dome.texturePath, MString());
  }
  // A dome without a usable texture is lit at 1, not at its intensity.
  if (image.isValid()) return setEnvironmentLightImage(light, context, image, dome.intensity, transform, alreadyCreated);
  return setEnvironmentLightColor(light, context, 1.0f, tint, transform, alreadyCreated);
}

// Places the light from its own matrix, the given rotation and K, and sets its power from colour
// and intensity. A new light is made just when the record names a profile; without one nothing is
// created and the call still returns true.
bool translateIESLight(TranslatedLight& light, const mxo::MaterialSystem&, const mxo::Context& context,
                       const MObject& node, const MMatrix& K, const MEulerRotation& rotation, bool alreadyCreated) {
  const VRayLightIESShapeData ies = readIESLightData(node);
  light.scaleX = light.scaleY = light.scaleZ = 0.01f;
  MTransformationMatrix turned(ies.transform);
  turned.rotateBy(rotation, MSpace::kWorld);
  float m[4][4];
  (K * turned.asMatrix()).get(m);
  // Row 3 holds the translation in the host's row-vector matrices. Scaling just this row moves the
  // light without scaling its axes: 250 becomes 2.5.
  for (int i = 0; i < 3; ++i) m[3][i] *= 0.01f;
  // The power: the square of each component of colour x intensity, / 683.
  const MColor p = ies.color * ies.intensity;
  const float perLumen = 0.0014641288f;
  // A component of 20 for colour x intensity gives 400 / 683, about 0.586.
  const float r = p.r * p.r * perLumen, g = p.g * p.g * perLumen, b = p.b * p.b * perLumen;
  if (alreadyCreated) {
    if (!light.light.isValid()) return false;
    checkStatus(qelLightSetTransform(light.light.getHandle(), false, &m[0][0]));
    qelIESLightSetRadiantPower3f(light.light.getHandle(), r, g, b);
  } else if (ies.iesFile.length() > 0) {
    mxo::IESLight made = context.createIESLight();
    // The profile's status is not looked at: a light without it shines evenly.
    qelIESLightSetImageFromFile(made.getHandle(), ies.iesFile.asUTF8(), 256, 256);
    qelIESLightSetRadiantPower3f(made.getHandle(), r, g, b);
    checkStatus(qelLightSetTransform(made.getHandle(), false, &m[0][0]));
    light.isAreaShape = false;
    light.light = made;
  }
  if (light.shape.isValid()) checkStatus(qelShapeSetVisibility(light.shape.getHandle(), ies.visible));
  return true;
}

bool translateSphereLight(TranslatedLight& light, const mxo::MaterialSystem& materialSystem,
                          const mxo::Context& context, const MObject& node, const MMatrix& K, bool alreadyCreated) {
  const VRayLightSphereShapeData sphere = readSphereLightData(node);
  const double r = sphere.radius;
  light.scaleX = light.scaleY = light.scaleZ = sphere.radius;
  // The scale by r about the light's own position.
  MMatrix s;
  s[0][0] = s[1][1] = s[2][2] = r;
  // This row cancels the shift the scaling causes. With r = 2 and x = 5 the position scales to 10,
  // the offset is (1 - 2) * 5 = -5, and the light stays at 5.
  for (int i = 0; i < 3; ++i) s[3][i] = (1.0 - r) * sphere.transform[3][i];
  // The surface of the sphere, 4 pi r squared: a radius of 10 gives about 1256.6.
  const float area = 12.566371f * sphere.radius * sphere.radius;
  const MColor e = sphere.color * convertLightUnits(sphere.intensity, sphere.units, area);
  return emissiveShape(light, materialSystem, sphere.transform * s * K, e, sphere.enabled, sphere.invisible,
                       alreadyCreated, &createSwatchSphereShape, context);
}

bool translateRectLight(TranslatedLight& light, const mxo::MaterialSystem& materialSystem, const mxo::Context& context,
                        const MObject& node, const MMatrix& K, bool alreadyCreated) {
  const VRayLightRectShapeData rect = readRectLightData(node);
  light.scaleX = rect.uSize;
  light.scaleY = rect.vSize;
  light.scaleZ = 1.0f;
  MMatrix d;
  // The size is applied before the light's own matrix, so it stretches the quad along the light's
  // axes whatever its rotation.
  d[0][0] = rect.uSize;
  d[1][1] = rect.vSize;
  const float area = rect.uSize * 2.0f * rect.vSize;
  const MColor e = rect.color * convertLightUnits(rect.intensity, rect.units, area);
  return emissiveShape(light, materialSystem, d * (rect.transform * K), e, rect.enabled, rect.invisible,
                       alreadyCreated, &createUnitQuad, context);
}

// Turns the sun record into a directional light. The record is freshly built for this call, so the
// angles worked out below change neither the node nor another caller's data. False means that no
// sun was found for the node.
bool translateSun(mxo::DirectionalLight& light, const mxo::Context& context, const MObject& node, bool alreadyCreated) {
  std::shared_ptr<VRayLightSunShapeData> sun = readSunData(node);
  if (!sun) return false;
  if (!alreadyCreated) light = context.createDirectionalLight();
  // The power grows with the square root of the colour: 1 gives 64 and 0.25 gives 32.
  checkStatus(qelDirectionalLightSetRadiantPower3f(light.getHandle(), 64.0f * std::sqrt(sun->sunColor.r),
                                                   64.0f * std::sqrt(sun->sunColor.g),
                                                   64.0f * std::sqrt(sun->sunColor.b)));
  // Writes the angles into the same record, so the returned pointer is not needed.
  if (sun->manualPosition) getSunAngles(sun);
  // Down by the altitude about X, then round by the azimuth about Y.
  double x = static_cast<double>(sun->altitude * -0.017453292f);
  // Azimuth 180 gives no turn about Y; 270 gives 90 degrees, or about -1.571 radians.
  double y = wrapAngle(sun->azimuth - 180.0) * -0.017453292519943295;
  // Angles that are no numbers (a file's) turn nothing: no NaN reaches the light.
  if (!std::isfinite(x)) x = 0.0;
  if (!std::isfinite(y)) y = 0.0;
  const double angles[3] = {x, y, 0.0};
  MTransformationMatrix rotation;
  rotation.setRotation(angles, MTransformationMatrix::kXYZ);
  float m[4][4];
  rotation.asMatrix().get(m);
  checkStatus(qelLightSetTransform(light.getHandle(), false, &m[0][0]));
  return true;
}

}  // namespace VRay
}  // namespace Galvor
