/*
 * Reads back what a translation produced, by renderer handle or by node name, and feeds the tests
 * scenes written to disk. The handle readers and the name lookups report a miss as an empty value
 * or null, so tests assert on the result before using it.
 */
#include "LightingFixture.h"

#include <fstream>

#include <maya/MFn.h>
#include <mayahost/Testing.h>

#include "ScratchFolder.h"
#include "context/MarloxEnvLight.h"
#include "context/MarloxLight.h"
#include "context/MarloxMesh.h"
#include "context/MarloxSky.h"

void LightingTest::SetUp() { ContextTest::SetUp(); }

// The base fixture goes down before the folder its scene file may have come from; an empty dir_
// means scratch() was not called.
void LightingTest::TearDown() {
  ContextTest::TearDown();
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

qeltest::Object LightingTest::view(const void* handle) {
  qeltest::Object o;
  qeltest::object(handle, &o);
  return o;
}

std::vector<float> LightingTest::param(const void* handle, const std::string& name) {
  qeltest::Object o = view(handle);
  auto it = o.params.find(name);
  return it == o.params.end() ? std::vector<float>{} : it->second.f;
}

// Null also when the node's object is of another class: an ambient light gives null here but not
// from envLightOf.
MarloxLight* LightingTest::lightOf(const std::string& name) const { return dynamic_cast<MarloxLight*>(objectOf(name)); }
MarloxEnvLight* LightingTest::envLightOf(const std::string& name) const {
  return dynamic_cast<MarloxEnvLight*>(objectOf(name));
}
MarloxSky* LightingTest::skyOf(const std::string& name) const { return dynamic_cast<MarloxSky*>(objectOf(name)); }
MarloxMesh* LightingTest::meshOf(const std::string& name) const { return dynamic_cast<MarloxMesh*>(objectOf(name)); }

void LightingTest::defineVRayTypes() {
  for (const char* shape :
       {"VRayLightRectShape", "VRayLightSphereShape", "VRayLightIESShape", "VRayLightDomeShape", "VRaySunShape"})
    mayahost::testing::defineGenericNodeType(shape, MFn::kPluginLocatorNode);
  for (const char* transform : {"VRayGeoSun", "VRaySunTarget"})
    mayahost::testing::defineGenericNodeType(transform, MFn::kPluginTransformNode);
}

// The first call makes the folder, and later calls in the same test share it.
std::filesystem::path LightingTest::scratch(const std::string& file) {
  if (dir_.empty()) dir_ = makeScratchFolder("lighting-");
  return dir_ / file;
}

void LightingTest::openScene(const std::string& statements) {
  const std::filesystem::path file = scratch("scene.ma");
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the host opens it.
  std::ofstream(file) << "//Maya ASCII 2017 scene\nrequires maya \"2017\";\n"
                         "currentUnit -l centimeter -a degree -t film;\n"
                      << statements << "\n";
  mel("file -f -o \"" + file.string() + "\"");
}
