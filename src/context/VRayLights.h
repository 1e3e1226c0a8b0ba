#pragma once
// Recognising V-Ray lights by their node type names. The readers of V-Ray
// light records come with the V-Ray light support; until then no node is
// taken for a V-Ray light.

#include <maya/MObject.h>

namespace Galvor {
namespace VRay {

// A V-Ray light shape (rectangle, sphere, mesh or IES light).
bool isVRayLightShape(const MObject& node);
// A V-Ray dome light.
bool isVRayDomeLight(const MObject& node);
// A V-Ray sun.
bool isVRaySun(const MObject& node);

}  // namespace VRay
}  // namespace Galvor
