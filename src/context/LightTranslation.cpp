/*
 * Translates host lights and V-Ray lights into a TranslatedLight, which carries the handles from
 * one call to the next. translateLight computes one colour and switches on the node's type: an
 * area light becomes an emissive quad, while spot, directional and point lights become renderer
 * lights that share the transform call at the end. translateVRayLight only picks the bridge for
 * the node's type and hands it the unit scale. In both, an update works on what an earlier call
 * with update false created.
 */
#include "context/LightTranslation.h"

#include <maya/MColor.h>
#include <maya/MDistance.h>
#include <maya/MEulerRotation.h>
#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnLight.h>
#include <maya/MFnSpotLight.h>
#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>

#include "context/VRayLights.h"
#include "lights/MarloxIESLightLocator.h"
#include "wrapper/MarloxError.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace {

// The light colour's scale into radiant power.
constexpr float kPowerScale = 2.5f;

// The fallback covers an unreadable node as well as a missing attribute.
bool boolPlug(const MObject& node, const char* name, bool fallback) {
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (!status) return fallback;
  MPlug plug = fn.findPlug(name, true, &status);
  return status && !plug.isNull() ? plug.asBool() : fallback;
}

}  // namespace

mxo::Shape createUnitQuad(const mxo::Context& context) {
  // Position, normal and texture coordinate of each vertex interleaved.
  static const float vertices[4][8] = {{-1, -1, 0, 0, 0, -1, 0, 0},
                                       {1, -1, 0, 0, 0, -1, 1, 0},
                                       {1, 1, 0, 0, 0, -1, 1, 1},
                                       {-1, 1, 0, 0, 0, -1, 0, 1}};
  // Both triangles wind so that their geometric normal is -Z, in agreement with the stored normals
  // and with the direction in which a host area light shines.
  static const int indices[] = {0, 2, 1, 0, 3, 2};
  static const int faceSizes[] = {3, 3};
  const float* v = &vertices[0][0];
  // Each vertex is 8 floats, hence the stride of 32 bytes, with normals starting at float 3 and
  // texture coordinates at float 6. One index list serves all three.
  return context.createMesh(v, 4, 32, v + 3, 4, 32, v + 6, 4, 32, indices, 4, indices, 4, indices, 4, faceSizes, 2);
}

// The scale stands on the right, so it acts after the world matrix and shrinks the translation
// too: with s = 0.01 a light at x = 250 lands at 2.5. The last diagonal element stays 1.
MMatrix unitScaled(const MMatrix& world, double s) {
  MMatrix scale;
  scale[0][0] = scale[1][1] = scale[2][2] = s;
  return world * scale;
}

bool translateLight(TranslatedLight& light, const mxo::MaterialSystem& materialSystem, const mxo::Context& context,
                    const MObject& node, const MMatrix& world, bool update) {
  float m[4][4];
  unitScaled(world).get(m);
  MFnLight fn(node);
  // A colour channel of 0.5 at intensity 2 gives 0.5 * 2 * 2.5 = 2.5.
  const MColor colour = fn.color() * (fn.intensity() * kPowerScale);
  // The old shape loses its area mark here, before the area branch replaces the handle and it can
  // no longer be reached through this light.
  if (!update) {
    light.isAreaShape = false;
    if (light.shape.isValid()) light.shape.data()->isAreaLight = false;
  }

  switch (node.apiType()) {
    case MFn::kAreaLight: {
      if (update) {
        // An area light that never got its shape cannot be updated, and false tells the caller so.
        if (!light.shape.isValid()) return false;
        checkStatus(qelShapeSetTransform(light.shape.getHandle(), false, &m[0][0]));
        if (light.emissiveShader.isValid())
          light.emissiveShader.setValue("color", mxo::Value(colour.r, colour.g, colour.b, 0.0f));
      } else {
        // Shaders from an earlier creation are kept; only the quad is made anew.
        if (!light.emissiveShader.isValid())
          light.emissiveShader = mxo::Shader::createPlain(materialSystem, QEL_MATERIAL_NODE_EMISSIVE);
        if (!light.emissiveNode.isValid())
          light.emissiveNode = mxo::Shader::createPlain(materialSystem, QEL_MATERIAL_NODE_EMISSIVE);
        light.shape = createUnitQuad(context);
        checkStatus(qelShapeSetTransform(light.shape.getHandle(), false, &m[0][0]));
        light.shape.setShader(light.emissiveShader);
        light.shape.data()->isAreaLight = true;
        light.emissiveShader.setValue("color", mxo::Value(colour.r, colour.g, colour.b, 0.0f));
        light.isAreaShape = true;
      }
      if (light.shape.isValid()) {
        // Seen by the camera and casting shadows only when asked for.
        const bool visible = boolPlug(node, "primaryVisibility", false);
        checkStatus(qelShapeSetVisibilityPrimaryOnly(light.shape.getHandle(), visible));
        checkStatus(qelShapeSetShadow(light.shape.getHandle(), visible));
      }
      return true;
    }
    case MFn::kSpotLight: {
      if (!update) light.light = context.createSpotLight();
      MFnSpotLight spot(node);
      // The host gives the full cone angle, the renderer takes half angles. A 40 degree cone with
      // a 5 degree penumbra gives 20 and 25 degrees, passed in radians.
      const float inner = static_cast<float>(spot.coneAngle() * 0.5);
      const float outer = static_cast<float>(spot.coneAngle() * 0.5 + spot.penumbraAngle());
      checkStatus(qelSpotLightSetConeShape(light.light.getHandle(), inner, outer));
      // This is 0.01 of the user's length unit in centimetres: 0.01 when the unit is centimetres,
      // 1 when it is metres. The radiant power thus depends on that setting.
      const float u = static_cast<float>(MDistance::uiToInternal(0.01));
      checkStatus(qelSpotLightSetRadiantPower3f(light.light.getHandle(), colour.r * u, colour.g * u, colour.b * u));
      break;
    }
    case MFn::kDirectionalLight:
      if (!update) light.light = context.createDirectionalLight();
      // No length factor applies, as a directional light does not weaken with distance.
      checkStatus(qelDirectionalLightSetRadiantPower3f(light.light.getHandle(), colour.r, colour.g, colour.b));
      break;
    case MFn::kPointLight: {
      if (!update) light.light = context.createPointLight();
      // The same factor as for the spot light, but applied twice: in centimetres a channel of 2.5
      // becomes 0.00025, against 0.025 for a spot light.
      const float u = static_cast<float>(MDistance::uiToInternal(0.01));
      checkStatus(
          qelPointLightSetRadiantPower3f(light.light.getHandle(), colour.r * u * u, colour.g * u * u, colour.b * u * u));
      break;
    }
    default:
      // Ambient and volume lights, and anything else, give nothing here.
      return false;
  }
  // Reached only by spot, directional and point lights; the area branch has set its shape's
  // transform and returned.
  checkStatus(qelLightSetTransform(light.light.getHandle(), false, &m[0][0]));
  return true;
}

// The world matrix is left unused. The bridges get the bare unit scale, an identity matrix with
// 0.01 on its first three diagonal elements.
bool translateVRayLight(TranslatedLight& light, const mxo::MaterialSystem& materialSystem,
                        const mxo::Context& context, const MObject& node, const MMatrix&, bool update) {
  // The unit scale in single precision, as the bridges take it.
  const MMatrix s1 = unitScaled(MMatrix(), static_cast<double>(0.01f));
  if (!update) light.isAreaShape = false;
  MStatus status;
  MFnDependencyNode fn(node, &status);
  if (!status) return true;
  const MString type = fn.typeName();
  // Stays true for a type that none of the branches takes, so true alone does not prove that a
  // light was made.
  bool ok = true;
  if (type == "VRayLightRectShape") {
    ok = Galvor::VRay::translateRectLight(light, materialSystem, context, node, s1, update);
  } else if (type == "VRayLightSphereShape") {
    ok = Galvor::VRay::translateSphereLight(light, materialSystem, context, node, s1, update);
  } else if (type == "VRayLightIESShape" || fn.typeId().id() == MarloxIESLightLocator::kTypeIdValue) {
    // A quarter turn about X, in radians, goes to the bridge for the V-Ray IES shape and the
    // plug-in's own IES locator alike.
    const MEulerRotation rotation(static_cast<double>(1.57079632679489661923f), 0, 0, MEulerRotation::kXYZ);
    ok = Galvor::VRay::translateIESLight(light, materialSystem, context, node, s1, rotation, update);
  }
  return ok;
}
