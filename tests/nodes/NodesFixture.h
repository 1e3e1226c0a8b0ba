#pragma once
// The common ground of the node tests: a fresh host session in interactive
// mode, the main thread recorded, a fresh renderer stand-in, the plug-in's
// shading node types and its render-settings node registered from the
// plug-in's own rows (under a do-nothing module named "TolvanePelorin"), a
// test node type, and a render context whose translation scope the tests
// use. Files go to a scratch
// folder of the test's own.
//
// The test node type "testValue" is a value node whose value is a renderer
// node of the type in its integer attribute "nodeType" (0: the null value).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "context/MarloxContext.h"
#include "context/Scope.h"
#include "wrapper/Shader.h"

class NodesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs MEL that must succeed; returns its result as text.
  std::string mel(const std::string& source);
  MObject node(const std::string& name) const;
  MDagPath path(const std::string& name) const;
  MPlug plug(const std::string& name) const;
  // The plug-in's object of a node, as T (null for another class).
  template <class T>
  T* userNode(const std::string& name) const;

  // The Script Editor's lines of a kind since the test began.
  std::vector<std::string> errors() const;
  std::vector<std::string> infos() const;
  std::size_t linesWith(const std::string& text) const;

  // A file in the test's scratch folder (made on first use).
  std::string scratchFile(const std::string& name);

  std::unique_ptr<MarloxContext> context = std::make_unique<MarloxContext>();
  Galvor::Scope scope;

 private:
  std::filesystem::path scratch_;
};

// The renderer stand-in's record of a handle (empty when it is none).
qeltest::Object rendererObject(const void* handle);

// What a support material holds under a key, as text: "f x y z w" for four
// floats, "u n" for an unsigned, "n <type>" for a node of that type; "" when
// the key is not set.
std::string parameterOf(const mxo::Shader& shader, unsigned key);
// Every key the support material holds, ascending.
std::vector<unsigned> keysOf(const mxo::Shader& shader);

template <class T>
T* NodesTest::userNode(const std::string& name) const {
  MFnDependencyNode fn(node(name));
  return dynamic_cast<T*>(fn.userNode());
}
