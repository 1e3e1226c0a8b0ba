#pragma once
// Animation curves. Internal to the host library.

#include "internal/Graph.h"

namespace mayahost {
namespace detail {

void registerAnimCurveTypes(Host& h);
// The output of an animation curve at the evaluation time (or at its
// connected input); false for any other plug.
bool animCurveCompute(Host& h, const PlugRef& p, Datum& out);
// A curve of time whose input is not connected: its output follows the
// current time.
bool isTimeDrivenCurve(const Host& h, const NodePtr& node);

}  // namespace detail
}  // namespace mayahost
