/*
 * Builds the node that stands for the sky and reads the shared data. The node is a generic
 * "network" node whose attributes are added one at a time, so no plug-in has to be loaded. The
 * setters look a plug up by attribute name at each call and record a test failure when the lookup
 * or the write fails. Attributes and nodes live in the current host session, so an MObject must
 * not be kept beyond the test that made it.
 */
#include "SkyTestSupport.h"

#include <fstream>
#include <sstream>

#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MPlug.h>

#include <mayahost/Session.h>

namespace {

// The default travels as a double for each numeric type, so 12 serves a kInt and 0.0 a kBoolean. A
// failed ASSERT returns from this helper only: the caller carries on with the next attribute,
// although the test is already marked failed.
void addNumeric(MFnDependencyNode& fn, const char* name, const char* shortName, MFnNumericData::Type type,
                double value) {
  MFnNumericAttribute n;
  MObject a = n.create(name, shortName, type, value);
  ASSERT_TRUE(fn.addAttribute(a)) << name;
}

// createColor takes no default value, so the colour is written through the three child plugs,
// which can be found only once the attribute is on the node.
void addColor(MFnDependencyNode& fn, const char* name, const char* shortName, float r, float g, float b) {
  MFnNumericAttribute n;
  MObject a = n.createColor(name, shortName);
  ASSERT_TRUE(fn.addAttribute(a)) << name;
  MPlug plug = fn.findPlug(name, true);
  ASSERT_TRUE(plug.child(0).setFloat(r));
  ASSERT_TRUE(plug.child(1).setFloat(g));
  ASSERT_TRUE(plug.child(2).setFloat(b));
}

// A wrong name is recorded as a failure here, yet the plug is still returned and the caller goes
// on to use it.
MPlug plugOf(const MObject& node, const char* name) {
  MFnDependencyNode fn(node);
  MStatus status;
  MPlug plug = fn.findPlug(name, true, &status);
  EXPECT_TRUE(status) << name;
  return plug;
}

}  // namespace

// Resetting on both sides keeps out what an earlier test left and drops this test's own nodes.
void SkyTest::SetUp() { mayahost::Session::current().reset(); }

void SkyTest::TearDown() { mayahost::Session::current().reset(); }

MObject SkyTest::makeSkyNode() {
  MFnDependencyNode fn;
  MStatus status;
  MObject node = fn.create("network", "sky", &status);
  EXPECT_TRUE(status);
  using T = MFnNumericData;
  addNumeric(fn, "turbidity", "tu", T::kFloat, 0.1);
  addNumeric(fn, "intensity", "i", T::kFloat, 0.1);
  addColor(fn, "filterColor", "fcol", 0.0f, 0.0f, 0.0f);
  addColor(fn, "groundColor", "gcol", 0.4f, 0.4f, 0.4f);
  addColor(fn, "groundAlbedo", "galb", 0.5f, 0.5f, 0.5f);
  addNumeric(fn, "sunGlow", "g", T::kFloat, 2.0);
  addNumeric(fn, "sunDiskSize", "sds", T::kFloat, 1.0);
  {
    // An enum attribute holds a short, so setShort is the setter that fits it.
    MFnEnumAttribute e;
    MObject a = e.create("sunPositionType", "spt", 0);
    e.addField("Altitude / Azimuth", 0);
    e.addField("Time / Location", 1);
    EXPECT_TRUE(fn.addAttribute(a));
  }
  addNumeric(fn, "azimuth", "az", T::kFloat, 0.0);
  addNumeric(fn, "altitude", "alt", T::kFloat, 45.0);
  addNumeric(fn, "hours", "hr", T::kInt, 12);
  addNumeric(fn, "minutes", "min", T::kInt, 0);
  addNumeric(fn, "seconds", "sc", T::kInt, 0);
  addNumeric(fn, "month", "mn", T::kInt, 1);
  addNumeric(fn, "day", "d", T::kInt, 1);
  addNumeric(fn, "year", "y", T::kInt, 2016);
  addNumeric(fn, "timeZone", "tz", T::kFloat, 0.0);
  addNumeric(fn, "daylightSaving", "dls", T::kBoolean, 0.0);
  addNumeric(fn, "latitude", "lt", T::kFloat, 0.0);
  addNumeric(fn, "longitude", "lg", T::kFloat, 0.0);
  return node;
}

void SkyTest::setFloat(const MObject& node, const char* name, float value) {
  EXPECT_TRUE(plugOf(node, name).setFloat(value)) << name;
}

void SkyTest::setInt(const MObject& node, const char* name, int value) {
  EXPECT_TRUE(plugOf(node, name).setInt(value)) << name;
}

void SkyTest::setShort(const MObject& node, const char* name, short value) {
  EXPECT_TRUE(plugOf(node, name).setShort(value)) << name;
}

void SkyTest::setBool(const MObject& node, const char* name, bool value) {
  EXPECT_TRUE(plugOf(node, name).setBool(value)) << name;
}

void SkyTest::setColor(const MObject& node, const char* name, float r, float g, float b) {
  MPlug plug = plugOf(node, name);
  EXPECT_TRUE(plug.child(0).setFloat(r));
  EXPECT_TRUE(plug.child(1).setFloat(g));
  EXPECT_TRUE(plug.child(2).setFloat(b));
}

std::string dataPath(const std::string& relativePath) { return std::string(MARLOX_SHARED_DATA_DIR) + "/" + relativePath; }

std::vector<std::vector<double>> readDataCsv(const std::string& relativePath) {
  std::ifstream in(dataPath(relativePath));
  EXPECT_TRUE(in) << relativePath;
  std::vector<std::vector<double>> rows;
  std::string line;
  bool header = true;
  // The header is the first line that is neither blank nor a comment, wherever it stands. Each
  // later field must begin with a number, as std::stod throws otherwise: "1,,2" throws, while
  // "1,2," gives two values because getline yields no field after a final comma.
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<double> row;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) row.push_back(std::stod(field));
    rows.push_back(row);
  }
  return rows;
}
