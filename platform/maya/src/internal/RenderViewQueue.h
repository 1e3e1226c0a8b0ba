#pragma once
// The Render View's queue of updates made off the main thread. Internal to
// the host library.

namespace mayahost {
namespace detail {

// Shows the queued updates; the main thread's idle drain calls it.
void deliverRenderViewUpdates();
// Empties the queue and the records and makes the calling thread the main
// one (Session::reset).
void resetRenderView();

}  // namespace detail
}  // namespace mayahost
