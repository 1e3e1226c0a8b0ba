#pragma once
// The common ground of the settings tests: a fresh host session, renderer
// stand-in and device list for every test, the render thread's main thread
// recorded, no video controllers, and the render-settings node type
// registered on request.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MObject.h>
#include <maya/MString.h>

#include "shell/os/VideoControllers.h"

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the do-nothing plug-in and registers the render-settings node type
  // through it; false with a test failure when that does not work.
  bool registerGlobalsNodeType();
  // Creates the render-settings node as the plug-in does at load.
  MObject createGlobalsNode();

  // Runs MEL in the session; fails the test when it reports an error.
  std::string mel(const std::string& source);
  // Runs MEL and reports whether it succeeded.
  bool melOk(const std::string& source);

  // The Script Editor's error and warning lines.
  std::vector<std::string> errors() const;
  std::vector<std::string> warnings() const;

  // Replaces the video controllers the system reports.
  static void setControllers(const std::vector<os::VideoController>& controllers);

  // A folder of its own for the test, removed afterwards.
  std::string scratchFolder();

 private:
  std::string scratch_;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);  // null value: unset
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};
