#pragma once
// The common ground of the render-context tests: a fresh host session and
// renderer stand-in, the main thread recorded, the plug-in's node types
// registered (the render settings and the light locators), the
// render-settings node created, and a render context that is cleaned after
// each test.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MObject.h>

#include <TolvanePelorin/qel_testing.h>

#include "context/MarloxContext.h"

class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs MEL that must succeed; returns its result as text.
  std::string mel(const std::string& source);
  MObject node(const std::string& name) const;
  MDagPath path(const std::string& name) const;
  std::string uuidOf(const std::string& name) const;

  // Builds the context over the scene (callbacks on unless asked), without
  // updating.
  void build(bool callbacksDisabled = false);
  // One update with the lock and no cancel; true when it ran to the end.
  bool update();

  // The object of a node's only path (null when none).
  MarloxObject* objectOf(const std::string& name) const;
  // The renderer scene's attached lights and shapes.
  std::vector<void*> sceneLights() const;
  std::vector<void*> sceneShapes() const;

  std::vector<std::string> errors() const;
  std::vector<std::string> warnings() const;

  std::unique_ptr<MarloxContext> context = std::make_unique<MarloxContext>();
};
