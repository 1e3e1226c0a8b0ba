/*
 * Encodes table records as bytes, prepares a host session for them and runs MEL in it. The
 * writer's calls chain, and its composite records are built from the integer, float and raw
 * writers, so the byte order is decided in one place. SetUp registers the command and makes the
 * scratch folder, so it has to succeed before files are written or loaded. TearDown resets the
 * same session and tables, since both live outside the test object.
 */
#include "LocationFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <maya/MFnPlugin.h>

#include "lights/LocationTables.h"
#include "lights/MarloxLocationCmd.h"

DatWriter& DatWriter::i32(std::int32_t v) {
  std::uint32_t u;
  // Shifting the unsigned copy is well defined for negative values too: -3 comes out as FD FF FF
  // FF, low byte first on any host.
  std::memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
  return *this;
}

DatWriter& DatWriter::f32(float v) {
  std::int32_t bits;
  std::memcpy(&bits, &v, 4);
  return i32(bits);
}

// The length counts embedded zero bytes, so "ab\0cd" built with size 5 is written whole.
DatWriter& DatWriter::str(const std::string& s) { return i32(static_cast<std::int32_t>(s.size())).raw(s); }

DatWriter& DatWriter::raw(const std::string& bytes) {
  bytes_ += bytes;
  return *this;
}

DatWriter& DatWriter::location(const std::string& name, float v1, float v2, float v3, std::int32_t country) {
  return str(name).f32(v1).f32(v2).f32(v3).i32(country);
}

DatWriter& DatWriter::zone(const std::string& name, std::int32_t type, float offset,
                           const std::vector<std::pair<float, float>>& points) {
  str(name).i32(type).f32(offset).i32(static_cast<std::int32_t>(points.size()));
  for (const auto& p : points) f32(p.first).f32(p.second);
  return *this;
}

void LocationTest::SetUp() {
  session().reset();
  location::resetTables();
  std::string error;
  ASSERT_TRUE(session().loadPlugin(LOCATION_HOST_PLUGIN, &error)) << error;
  MObject object = MFnPlugin::findPlugin("TolvanePelorin");
  // The command is registered under the plug-in just loaded, which is looked up by name.
  MFnPlugin plugin(object);
  ASSERT_TRUE(plugin.registerCommand(MarloxLocationCmd::kCommandName, MarloxLocationCmd::creator,
                                     MarloxLocationCmd::newSyntax));
  // mkdtemp fills in the X's in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/location_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder_ = std::string(pattern) + "/";
}

void LocationTest::TearDown() {
  session().reset();
  location::resetTables();
  std::error_code ec;
  // The folder name is still empty if SetUp stopped early; gtest runs TearDown even then.
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

mel::Value LocationTest::mel(const std::string& source) {
  mayahost::MelResult r = session().runMel(source);
  EXPECT_TRUE(r.ok) << source << "\n" << r.error;
  return r.value;
}

std::string LocationTest::melError(const std::string& source) {
  mayahost::MelResult r = session().runMel(source);
  EXPECT_FALSE(r.ok) << source;
  return r.error;
}

void LocationTest::writeFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(folder_ + name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void LocationTest::load(const DatWriter& countries, const DatWriter& locations, const DatWriter& zones,
                        const std::string& prefix) {
  writeFile(prefix + "countries.dat", countries.bytes());
  writeFile(prefix + "locations.dat", locations.bytes());
  writeFile(prefix + "time_zones.dat", zones.bytes());
  mel("marloxLocation -path " + quoted(folder_ + prefix));
}

std::string LocationTest::quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
