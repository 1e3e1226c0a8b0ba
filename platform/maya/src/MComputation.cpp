// MComputation: a main-thread computation that Esc interrupts (the key's
// state is the host's, internal/Ui.h).
#include <maya/MComputation.h>

#include <algorithm>

#include "internal/Ui.h"

using mayahost::detail::ui;

MComputation::MComputation() = default;

// Ends a computation still running when the object goes out of scope, so the shared computing flag
// doesn't stay set.
MComputation::~MComputation() {
  if (running_) endComputation();
}

void MComputation::beginComputation(bool showProgressBar, bool isInterruptable, bool) {
  running_ = true;
  interruptable_ = isInterruptable;
  showProgressBar_ = showProgressBar;
  // Progress restarts at the minimum of the range, which may have been set before the computation
  // began.
  progress_ = minValue_;
  ui().computing = true;
  ui().computationInterruptable = isInterruptable;
}

bool MComputation::isInterruptRequested() {
  // The host is queried first, even when the answer can't count because nothing is running or
  // interruption is off.
  const bool escape = mayahost::detail::queryInterrupt();
  return running_ && interruptable_ && escape;
}

void MComputation::endComputation() {
  if (!running_) return;
  running_ = false;
  ui().computing = false;
  // Clearing the key here keeps an Esc meant for this computation from interrupting the next one.
  ui().escapePressed = false;
}

MStatus MComputation::setProgressRange(int minValue, int maxValue) {
  if (minValue > maxValue) return MS::kInvalidParameter;
  minValue_ = minValue;
  maxValue_ = maxValue;
  // Progress is pulled into the new range: 15 becomes 10 when the range is set to 0 to 10.
  progress_ = std::max(minValue_, std::min(maxValue_, progress_));
  return MS::kSuccess;
}

MStatus MComputation::setProgress(int value) {
  if (!running_) return MS::kFailure;
  progress_ = std::max(minValue_, std::min(maxValue_, value));
  return MS::kSuccess;
}

int MComputation::progress(MStatus* status) const {
  if (status) *status = MS::kSuccess;
  return progress_;
}

bool MComputation::progressBar(MStatus* status) const {
  if (status) *status = MS::kSuccess;
  return showProgressBar_;
}
