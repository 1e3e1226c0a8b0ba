#pragma once
// The common ground of the render-mode tests: a fresh host session (batch
// or interactive) and renderer stand-in, the main thread recorded, the
// render-settings node type and the marlox command registered under the
// plug-in's name, the render-settings node made, the workspace in a scratch
// folder of the test's own, and small renders (a few dozen pixels, a few
// passes). Production tests start the render thread.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MObject.h>

#include "ImageFile.h"


class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Interactive mode (Render View, windows, the main progress bar) and the
  // render thread running, for production renders.
  void startInteractive();

  // Runs MEL that must succeed; returns its result as text.
  std::string mel(const std::string& source);
  // Runs MEL; whether it succeeded.
  bool tryMel(const std::string& source);
  MObject node(const std::string& name) const;
  MDagPath path(const std::string& name) const;

  // A sphere in front of the default camera, the resolution, the passes.
  void makeScene(int width, int height, int passes);

  // The Script Editor's lines of a kind since the test began.
  std::vector<std::string> errors() const;
  std::vector<std::string> infos() const;
  std::vector<std::string> warnings() const;
  bool logHas(const std::string& text) const;
  bool hasErrorStartingWith(const std::string& text) const;

  // Every file below a folder, sorted, relative to it.
  std::vector<std::string> filesBelow(const std::filesystem::path& folder) const;

  // Serves the host's timers until done (or the seconds pass): the render
  // thread's main-thread work runs.
  bool runUntil(const std::function<bool()>& done, double seconds = 20.0);

  std::filesystem::path scratch;  // the workspace's root
  std::filesystem::path images() const { return scratch / "images"; }
};
