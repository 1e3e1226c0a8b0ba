#include "context/VRayLights.h"

namespace Galvor {
namespace VRay {

bool isVRayLightShape(const MObject&) { return false; }
bool isVRayDomeLight(const MObject&) { return false; }
bool isVRaySun(const MObject&) { return false; }

}  // namespace VRay
}  // namespace Galvor
