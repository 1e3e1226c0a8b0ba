#pragma once
// Callbacks called at a fixed period on the main thread (the session's timer pump).

#include <maya/MMessage.h>

class OPENMAYA_EXPORT MTimerMessage : public MMessage {
 public:
  static MCallbackId addTimerCallback(float period, MMessage::MElapsedTimeFunction func,
                                      void* clientData = nullptr, MStatus* status = nullptr);
};
