#pragma once
// An interactive host session with an X server of the test's own: SetUp
// starts Xvfb on a free display and points DISPLAY at it (the test is
// skipped when Xvfb is not installed), TearDown closes the host's contexts
// and stops the server.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/types.h>

class GLTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers the node type as initializePlugin does; false (with a
  // failure) when it cannot.
  bool registerType(const char* typeName);
  std::string mel(const std::string& source);
  std::vector<std::string> errors() const;
  // Points DISPLAY nowhere, as in a batch session.
  void dropDisplay();

 private:
  bool startServer();
  void stopServer();

  pid_t server_ = -1;
  std::string savedDisplay_;
  bool hadDisplay_ = false;
};
