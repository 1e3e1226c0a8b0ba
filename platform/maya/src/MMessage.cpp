// MMessage, MTimerMessage and MSceneMessage: callbacks kept by the session.
#include <maya/MMessage.h>

#include <maya/MSceneMessage.h>
#include <maya/MTimerMessage.h>

#include "internal/Host.h"

using mayahost::detail::CallbackKind;
using mayahost::detail::CallbackRec;
using mayahost::detail::host;

MStatus MMessage::removeCallback(MCallbackId id) {
  return host().removeCallback(id) ? MStatus(MS::kSuccess) : MStatus(MS::kFailure);
}

// Every id is tried even after one fails, so a stale id does not keep later callbacks registered.
// A single failure makes the whole call report kFailure, and the array keeps its ids.
MStatus MMessage::removeCallbacks(MCallbackIdArray& ids) {
  MStatus result;
  for (unsigned int i = 0; i < ids.length(); ++i)
    if (!removeCallback(ids[i])) result = MS::kFailure;
  return result;
}

MCallbackId MMessage::currentCallbackId(MStatus* status) {
  MCallbackId id = host().currentCallback;
  // An id of 0 stands for no running callback, the same value the add functions below return for
  // bad arguments.
  if (status) *status = id ? MS::kSuccess : MS::kFailure;
  return id;
}

MStatus MMessage::nodeCallbacks(const MObject& node, MCallbackIdArray& ids) {
  ids.clear();
  auto n = mayahost::detail::nodeOf(node);
  if (!n) return MS::kInvalidParameter;
  // A record whose node is gone, or that never had one, locks to null and so cannot match n, which
  // is non-null here.
  for (auto& [id, rec] : host().callbacks)
    if (rec.node.lock() == n) ids.append(id);
  return MS::kSuccess;
}

MCallbackId MTimerMessage::addTimerCallback(float period, MMessage::MElapsedTimeFunction func,
                                            void* clientData, MStatus* status) {
  // The negated comparison also turns away NaN, which a plain period < 0 test would let through. A
  // period of 0 is accepted.
  if (!func || !(period >= 0)) {
    if (status) *status = MS::kInvalidParameter;
    return 0;
  }
  CallbackRec rec;
  rec.kind = CallbackKind::Timer;
  rec.timer = func;
  rec.function = reinterpret_cast<void*>(func);
  rec.clientData = clientData;
  rec.period = period;
  auto& h = host();
  rec.lastCall = h.simTime;
  // Due times follow the host's simulated clock: added at simTime 10 with a period of 0.5, the
  // callback is first due at 10.5.
  rec.nextDue = h.simTime + period;
  if (status) *status = MS::kSuccess;
  return h.addCallback(std::move(rec));
}

MCallbackId MSceneMessage::addCallback(Message message, MMessage::MBasicFunction func, void* clientData,
                                       MStatus* status) {
  // kLast is an exclusive bound, not a message that can be registered.
  if (!func || message < 0 || message >= kLast) {
    if (status) *status = MS::kInvalidParameter;
    return 0;
  }
  CallbackRec rec;
  rec.kind = CallbackKind::Scene;
  rec.message = message;
  rec.basic = func;
  rec.function = reinterpret_cast<void*>(func);
  rec.clientData = clientData;
  if (status) *status = MS::kSuccess;
  return host().addCallback(std::move(rec));
}
