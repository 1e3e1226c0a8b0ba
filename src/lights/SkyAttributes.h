#pragma once
// A snapshot of a sky node's attributes, with the test of whether the sky
// image has to be computed again.

#include <cstdint>

#include <maya/MColor.h>
#include <maya/MObject.h>

#include "shell/DependencyNode.h"

class SkyAttributes {
 public:
  // Attaches to the node; every value starts at zero (colours opaque black)
  // and nothing is read before refresh.
  explicit SkyAttributes(const MObject& skyNode);
  virtual ~SkyAttributes();

  SkyAttributes(const SkyAttributes&) = delete;
  SkyAttributes& operator=(const SkyAttributes&) = delete;

  // Reads every attribute (a missing one gives zero, a missing colour opaque
  // black) and stores all of them. True when anything the sky image depends
  // on changed: never for intensity or azimuth alone; the date and place
  // count only in time/location mode, the altitude only in altitude/azimuth
  // mode. A NaN always counts as a change.
  bool refresh();

  float turbidity = 0.0f;
  float intensity = 0.0f;
  float sunGlow = 0.0f;
  float sunDiskSize = 0.0f;
  int16_t sunPositionType = 0;  // 0 altitude / azimuth, 1 time / location
  MColor groundColor{0.0f, 0.0f, 0.0f, 1.0f};
  MColor groundAlbedo{0.0f, 0.0f, 0.0f, 1.0f};
  MColor filterColor{0.0f, 0.0f, 0.0f, 1.0f};
  float azimuth = 0.0f;    // degrees
  float altitude = 0.0f;   // degrees
  float latitude = 0.0f;   // degrees
  float longitude = 0.0f;  // degrees
  float timeZone = 0.0f;   // hours
  bool daylightSaving = false;
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
  int32_t day = 0;
  int32_t month = 0;
  int32_t year = 0;
  DependencyNode node;
};
