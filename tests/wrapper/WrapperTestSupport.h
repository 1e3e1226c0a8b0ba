#pragma once
// A fixture with a fresh host session and renderer stand-in, a test clock for
// the dialog timing, a recording confirmDialog, and one renderer context.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "wrapper/Context.h"
#include "wrapper/Shape.h"

struct DialogCall {
  std::string title;
  std::vector<std::string> buttons;
  std::string message;
};

class WrapperTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The Script Editor's error lines, in order.
  std::vector<std::string> errorLines() const;
  // Runs the idle queue; the confirm dialogs it showed.
  std::vector<DialogCall> runIdle();
  std::size_t queuedCommands() const;
  // Moves the test clock on.
  static void advanceClock(double seconds);

  // A mesh of n triangles on the context.
  mxo::Shape newMesh(std::size_t triangles = 1) const;

  mxo::Context context;
  std::vector<DialogCall> dialogs_;

 public:
  static std::int64_t clockNow;  // nanoseconds, what the reporters read
};
