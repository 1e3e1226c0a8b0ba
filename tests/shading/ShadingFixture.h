#pragma once
// The common ground of the shading tests: a fresh host session in
// interactive mode (Viewport 2.0 and its texture manager exist), the main
// thread recorded, a fresh renderer stand-in, the tests' own shading node
// types, and a render context whose translation scope the tests use. Image
// files go to a scratch folder of the test's own.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MObject.h>
#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "context/MarloxContext.h"
#include "context/Scope.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

class ShadingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs MEL that must succeed; returns its result as text.
  std::string mel(const std::string& source);
  MObject node(const std::string& name) const;
  MPlug plug(const std::string& name) const;

  // The Script Editor's lines of a kind since the test began.
  std::vector<std::string> warnings() const;
  std::vector<std::string> errors() const;
  std::vector<std::string> infos() const;
  // How many Script Editor lines contain the text.
  std::size_t linesWith(const std::string& text) const;

  // The scope's translations of a node by name.
  mxo::Shader shaderOf(const std::string& name) { return scope.getShader(node(name), false); }
  mxo::Value valueOf(const std::string& name, const std::string& output = std::string());

  // A file in the test's scratch folder (made on first use).
  std::string scratchFile(const std::string& name);

  std::unique_ptr<MarloxContext> context = std::make_unique<MarloxContext>();
  Galvor::Scope scope;

 private:
  std::filesystem::path scratch_;
};

// The renderer stand-in's record of a handle (empty when it is none).
qeltest::Object rendererObject(const void* handle);
// A material node's input by name ("" kind when never set).
qeltest::Input inputOf(const void* node, const std::string& name);
// The renderer node type of a node handle, 0 when it is none.
qel_uint nodeTypeOf(const void* handle);
// How many live material nodes of a type the renderer holds.
std::size_t liveNodesOfType(qel_uint type);

// A constant value, component by component.
::testing::AssertionResult isConstant(const mxo::Value& value, float x, float y, float z, float w,
                                      float tolerance = 1e-5f);
// An input that holds four floats.
::testing::AssertionResult holds(const qeltest::Input& input, float x, float y, float z, float w,
                                 float tolerance = 1e-5f);
