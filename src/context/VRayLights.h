#pragma once
// Rendering scenes made for V-Ray, another renderer, without converting
// them first: its light nodes are recognised by their type names, read
// into plain records, and turned straight into renderer objects during the
// scene translation. A dome light becomes the environment light, an IES
// light a renderer IES light (the plug-in's own IES locator shares this
// path), sphere and rectangle lights emissive shapes, and the sun a
// directional light. The scene conversion command builds the plug-in's own
// nodes from the same records.
//
// The type and attribute names are V-Ray's and are used as they stand. A
// node without an attribute gives the record's default for it.

#include <memory>

#include <maya/MColor.h>
#include <maya/MEulerRotation.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MString.h>
#include <maya/MVector.h>

#include "context/MarloxLight.h"
#include "context/Scope.h"
#include "wrapper/Context.h"
#include "wrapper/Light.h"
#include "wrapper/MaterialSystem.h"

namespace Galvor {
namespace VRay {

// ---- Records ----------------------------------------------------------------------------

struct VRayLightIESShapeData {
  MString iesFile;
  // The Euler rotation of "xRotation", "yRotation", "zRotation" (degrees,
  // XYZ) times the world matrix.
  MMatrix transform;
  MColor color{0, 0, 0, 1};
  MColor filterColor{0, 0, 0, 1};
  float intensity = 1.0f;
  bool visible = true;
};

struct VRayLightDomeShapeData {
  MMatrix transform;
  MColor color{0, 0, 0, 1};
  // The file of a file texture connected into "domeTex" (the last of several).
  MString texturePath;
  MColor textureColor{0, 0, 0, 0};
  float intensity = 1.0f;
  bool useDomeTex = false;
  bool multiplyByTheLightColor = false;
  bool domeSpherical = false;
  bool enabled = true;
};

struct VRayLightRectShapeData {
  MMatrix transform;
  MColor color{0, 0, 0, 1};
  float uSize = 1.0f;
  float vSize = 1.0f;
  float intensity = 1.0f;
  int units = 0;
  bool invisible = false;
  bool enabled = true;
};

struct VRayLightSphereShapeData {
  MMatrix transform;
  float radius = 1.0f;
  float intensity = 1.0f;
  int units = 0;
  MColor color{0, 0, 0, 1};
  bool invisible = false;
  bool enabled = true;
};

// Gathered from the "VRayGeoSun" (the sun's transform), its "VRaySunShape"
// and the "VRaySunTarget". Azimuth and altitude in degrees.
struct VRayLightSunShapeData {
  MString nodeName;
  MString sunName;
  MString targetName;
  MMatrix transform;
  MColor color{0, 0, 0, 1};
  MVector upVector{0, 0, 0};
  MVector translate{0, 0, 0};
  MColor sunColor{1, 1, 1, 1};
  float azimuth = 0.0f;
  float altitude = 0.0f;
  float turbidity = 2.5f;
  float ozone = 0.35f;
  float sizeMultiplier = 1.0f;
  float intensity = 1.0f;
  bool manualPosition = true;
  bool manualUp = true;
};

// ---- Type tests (by exact type name, or type id) --------------------------------------------

bool isVRayDomeLight(const MFnDependencyNode& node);
// A sphere, rectangle or IES light shape.
bool isVRayLightShape(const MFnDependencyNode& node);
bool isVRaySun(const MFnDependencyNode& node);
// The sun, its shape or its target.
bool isVRaySunNode(const MFnDependencyNode& node);
// Any of the above.
bool isVRayLight(const MFnDependencyNode& node);
bool isVRayMaterial(const MFnDependencyNode& node);
// The same on a node object (false for one that is no node).
bool isVRayDomeLight(const MObject& node);
bool isVRayLightShape(const MObject& node);
bool isVRaySun(const MObject& node);

// ---- Readers --------------------------------------------------------------------------------

VRayLightIESShapeData readIESLightData(const MObject& node);
VRayLightDomeShapeData readDomeLightData(const MObject& node);
VRayLightRectShapeData readRectLightData(const MObject& node);
VRayLightSphereShapeData readSphereLightData(const MObject& node);
// Empty when no "VRayGeoSun" is found at or above the node.
std::shared_ptr<VRayLightSunShapeData> readSunData(const MObject& node);

// ---- Conversions ----------------------------------------------------------------------------

// "color" (children 0 to 2), or the colour of "temperature" (6300 K by
// default) when "colorMode" is not 0; black without a "color" plug.
MColor getLightColor(const MFnDependencyNode& node);
// A black body's colour by kelvin (alpha 1), by the fitted polynomials.
MColor temperatureToColor(float kelvin);
// Intensity in V-Ray's units (0 default, 1 lumens, 2 lm/m^2/sr, 3 watts,
// 4 W/m^2/sr) for a light of the area (cm^2). Throws std::logic_error
// ("Unsupported VRay light unit specified") for any other unit.
float convertLightUnits(float value, int units, float area);
// Degrees into (-180, 180].
double wrapAngle(double degrees);
// Azimuth and altitude from the sun's position when manualPosition is set
// (which it clears); a sun straight above or below its target is at +-90
// degrees of altitude. The same pointer, also when empty.
std::shared_ptr<VRayLightSunShapeData> getSunAngles(std::shared_ptr<VRayLightSunShapeData> sun);

// ---- Bridges into renderer objects ------------------------------------------------------------
//
// alreadyCreated false: the renderer objects are made; true: the existing
// ones are updated, and false comes back when they are missing (so that the
// caller can make them again).

// A disabled dome changes nothing and succeeds.
bool translateDomeLight(mxo::EnvironmentLight& light, const mxo::Context& context, Scope& scope, const MObject& node,
                        const MMatrix& transform, bool alreadyCreated);
// K: the unit scale applied first; rotation: turns the record's transform
// in world space (the IES profile's axis to the host's).
bool translateIESLight(TranslatedLight& light, const mxo::MaterialSystem& materialSystem, const mxo::Context& context,
                       const MObject& node, const MMatrix& K, const MEulerRotation& rotation, bool alreadyCreated);
// Emissive shapes; both throw std::logic_error for an unsupported unit.
bool translateSphereLight(TranslatedLight& light, const mxo::MaterialSystem& materialSystem,
                          const mxo::Context& context, const MObject& node, const MMatrix& K, bool alreadyCreated);
bool translateRectLight(TranslatedLight& light, const mxo::MaterialSystem& materialSystem, const mxo::Context& context,
                        const MObject& node, const MMatrix& K, bool alreadyCreated);
// False when the node has no "VRayGeoSun".
bool translateSun(mxo::DirectionalLight& light, const mxo::Context& context, const MObject& node, bool alreadyCreated);

}  // namespace VRay
}  // namespace Galvor
