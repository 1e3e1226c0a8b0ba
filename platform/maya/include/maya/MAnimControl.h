#pragma once
// The scene's current time and playback state. Nothing plays back in this host.

#include <maya/MStatus.h>
#include <maya/MTime.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MAnimControl {
 public:
  static MTime currentTime();
  static MStatus setCurrentTime(const MTime& time);
  static MTime minTime();
  static MTime maxTime();
  static MStatus setMinMaxTime(const MTime& min, const MTime& max);
  static MTime animationStartTime() { return minTime(); }
  static MTime animationEndTime() { return maxTime(); }
  static bool isPlaying() { return false; }
  static bool isScrubbing() { return false; }
};
