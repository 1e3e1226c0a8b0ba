#pragma once
// The scene's current time and playback state. Playback and scrubbing are
// states that tests set and step frame by frame (mayahost/ModelPanels.h):
// the host plays nothing back on its own.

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
  static bool isPlaying();
  static bool isScrubbing();
  // Starts or ends playback (playing forward from the current time).
  static MStatus playForward();
  static MStatus stop();
};
