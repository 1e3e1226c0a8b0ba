#pragma once
// A long computation on the main thread that the user may interrupt with
// Esc. One runs at a time; beginning another while one runs takes it over.

#include <maya/MStatus.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MComputation {
 public:
  MComputation();
  virtual ~MComputation();
  MComputation(const MComputation&) = delete;
  MComputation& operator=(const MComputation&) = delete;

  // Starts the computation; the progress bar is the main window's (it shows
  // nothing here).
  void beginComputation(bool showProgressBar = false, bool isInterruptable = true, bool useWaitCursor = true);
  // True once Esc was pressed while this interruptable computation runs
  // (or before it began, when nothing consumed that Esc).
  bool isInterruptRequested();
  // Ends the computation and consumes the Esc it saw. The destructor ends a
  // computation still running.
  void endComputation();

  MStatus setProgressRange(int minValue, int maxValue);
  MStatus setProgress(int value);
  int progress(MStatus* status = nullptr) const;
  bool progressBar(MStatus* status = nullptr) const;

 private:
  bool running_ = false;
  bool interruptable_ = false;
  bool showProgressBar_ = false;
  int minValue_ = 0;
  int maxValue_ = 100;
  int progress_ = 0;
};
