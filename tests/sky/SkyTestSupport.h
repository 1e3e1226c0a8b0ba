#pragma once
// A fresh host session per test and a plain node carrying the sky node's
// attributes at their node defaults, with setters by attribute name; and a
// reader of the published CSV data for the independent checks.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MObject.h>

class SkyTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A "network" node with every sky attribute, at the sky node's defaults.
  MObject makeSkyNode();

  static void setFloat(const MObject& node, const char* name, float value);
  static void setInt(const MObject& node, const char* name, int value);
  static void setShort(const MObject& node, const char* name, short value);
  static void setBool(const MObject& node, const char* name, bool value);
  static void setColor(const MObject& node, const char* name, float r, float g, float b);
};

// The numeric rows of one CSV file of the shared data (comment lines and the
// header skipped), by path below the data folder.
std::vector<std::vector<double>> readDataCsv(const std::string& relativePath);
// The path of a file of the shared data.
std::string dataPath(const std::string& relativePath);
