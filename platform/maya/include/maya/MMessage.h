/*
 * Declares the function types that callbacks must match and the static calls that look callbacks
 * up and remove them by id. Each type returns void and ends in clientData, the caller's own
 * pointer.
 */
#pragma once
// Base of the host's message classes: the callback function types and the
// removal of callbacks by id.

#include <maya/MCallbackIdArray.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

class MObject;
class MPlug;
class MString;

class OPENMAYA_EXPORT MMessage {
 public:
  typedef void (*MBasicFunction)(void* clientData);
  typedef void (*MElapsedTimeFunction)(float elapsedTime, float lastTime, void* clientData);
  // Returns void like the others, so the callback gives its answer by writing through retCode.
  typedef void (*MCheckFunction)(bool* retCode, void* clientData);
  typedef void (*MStringFunction)(const MString& str, void* clientData);
  typedef void (*MNodeFunction)(MObject& node, void* clientData);
  typedef void (*MNodeStringFunction)(MObject& node, const MString& str, void* clientData);
  typedef void (*MNodePlugFunction)(MObject& node, MPlug& plug, void* clientData);
  typedef void (*MPlugFunction)(MPlug& srcPlug, MPlug& destPlug, bool made, void* clientData);

  static MStatus removeCallback(MCallbackId id);
  static MStatus removeCallbacks(MCallbackIdArray& ids);
  static MCallbackId currentCallbackId(MStatus* status = nullptr);
  // The ids come back through the array, in the form removeCallbacks takes.
  static MStatus nodeCallbacks(const MObject& node, MCallbackIdArray& ids);
};
