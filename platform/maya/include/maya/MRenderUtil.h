#pragma once
// Renderer utilities of the host.

#include <maya/MCommonRenderSettingsData.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MRenderUtil {
 public:
  // The shared render settings of the scene, from "defaultRenderGlobals" and
  // "defaultResolution" (defaults where a node or attribute is missing).
  static void getCommonRenderSettings(MCommonRenderSettingsData& data);
};
