#pragma once
// The real module loaded through the host session, in a process of its own:
// a fresh session for each test, the update check off, a local data folder
// of the test's own, and what a test needs to see what the module left
// running.

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MGlobal.h>
#include <mayahost/Session.h>

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static mayahost::Session& session() { return mayahost::Session::current(); }
  static std::string modulePath();

  // Loads the module in that mode; false with the host's error in *error.
  bool load(MGlobal::MMayaState mode = MGlobal::kBatch, std::string* error = nullptr);
  bool loadFrom(const std::string& path, MGlobal::MMayaState mode, std::string* error = nullptr);
  // Deletes the render-settings node (the host refuses to unload a plug-in
  // whose nodes exist) and unloads.
  bool unload();

  // Runs MEL that must succeed; returns its value.
  mel::Value mel(const std::string& source);
  std::vector<std::string> pluginCommands();
  std::vector<std::string> pluginNodeTypes();
  int nodeCount(const std::string& type);
  bool commandExists(const std::string& name);
  std::vector<std::string> logErrors() const;

  // What the module may leave running.
  static int threadCount();
  static bool rendererLibraryLoaded();
  static struct sigaction segvAction();

  std::filesystem::path scratch_;
  int threadsBefore_ = 0;
  struct sigaction segvBefore_ {};
};

// Whether the handler of two sigaction records is the same.
bool sameHandler(const struct sigaction& a, const struct sigaction& b);
