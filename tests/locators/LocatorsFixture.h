#pragma once
// Registers the locator types through their rows of the plug-in's
// registration table, in an interactive host session with a do-nothing
// plug-in module loaded.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MObject.h>
#include <mayahost/Viewport.h>

class LocatorsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers the node type and its geometry override as initializePlugin
  // does; false (with a failure) when it cannot.
  bool registerType(const char* typeName);
  // createNode of the type; returns the shape's name.
  std::string create(const std::string& type);
  MObject node(const std::string& name);
  std::string mel(const std::string& source);
  // A file in a scratch folder of the test, with the given contents.
  std::string writeFile(const std::string& name, const std::string& contents);
  std::vector<std::string> errors() const;

 private:
  std::string scratch_;
};
