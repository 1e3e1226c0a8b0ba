// The build-time generator of the three tables: a round trip through the
// readers, and malformed sources refused without writing a table.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LocationFixture.h"
#include "lights/LocationTables.h"

namespace {

// The licence is fenced and indented by three spaces here, while the round-trip test looks for it
// in NOTICE without the indent.
const char* kReadme = "notice\n```\n   The MIT License (MIT)\n\n   Copyright (c) 2020 Someone\n```\n";

// The defaults form a valid set. A malformed case replaces one member, so a refusal can be traced
// to that member alone.
struct Sources {
  // The bytes C3 85 are one UTF-8 letter, which checks that names pass through the generator
  // unchanged.
  std::string countries = "index,name\n0,Land\n1,\xC3\x85land\n";
  std::string locations = "name,lat,lon,third,country_index\nfar town,-33.5,151.25,10,1\nnew place,1.5,-2,5.75,0\n";
  std::string zones = "name,type,utc_offset,points\nBox,0,-3.5,-10:-5 10:5\nTri,1,2,0:0 20:0 0:20\n";
};

}  // namespace

class LocationGeneratorTest : public LocationTest {
 protected:
  // Runs the generator on the sources; true when it succeeded.
  bool generate(const Sources& s) {
    // The output stream does not create folders. Calling this again for an existing folder is
    // harmless, so generate can run repeatedly in one test.
    std::filesystem::create_directories(folder() + "data/locations");
    write("data/locations/countries.csv", s.countries);
    write("data/locations/locations.csv", s.locations);
    write("data/locations/time_zones.csv", s.zones);
    write("data/locations/README.md", kReadme);
    const std::string cmd = std::string("/usr/bin/python3 ") + LOCATION_GENERATOR + " " + folder() + "data " +
                            folder() + "out " + folder() + "out/NOTICE 2>" + folder() + "stderr.txt";
    // The result is zero only if the shell ran and the script exited with zero, so a missing
    // interpreter also counts as failure.
    return std::system(cmd.c_str()) == 0;
  }
  void write(const std::string& name, const std::string& text) { writeFile(name, text); }
  bool exists(const std::string& name) const { return std::filesystem::exists(folder() + name); }
};

TEST_F(LocationGeneratorTest, TablesReadBackAsWritten) {
  ASSERT_TRUE(generate(Sources()));
  const std::string out = folder() + "out/";
  std::vector<std::string> countries;
  std::vector<location::Location> locations;
  std::vector<location::TimeZone> zones;
  ASSERT_EQ(location::readCountries(out + "countries.dat", countries).status, location::ReadStatus::kOk);
  ASSERT_EQ(location::readLocations(out + "locations.dat", locations).status, location::ReadStatus::kOk);
  ASSERT_EQ(location::readTimeZones(out + "time_zones.dat", zones).status, location::ReadStatus::kOk);
  EXPECT_EQ(countries, (std::vector<std::string>{"Land", "\xC3\x85land"}));
  ASSERT_EQ(locations.size(), 2u);
  // "far town" has country index 1, the second country, and the display name capitalises each of
  // its words.
  EXPECT_EQ(location::locationDisplayName(locations[0], countries), "Far Town (\xC3\x85land)");
  // Exact comparison works because 1.5, -2 and 5.75 have exact binary float forms.
  EXPECT_EQ(locations[1].value1, 1.5f);
  EXPECT_EQ(locations[1].value2, -2.0f);
  EXPECT_EQ(locations[1].value3, 5.75f);
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0].shapeType, 0);
  EXPECT_EQ(zones[0].utcOffset, -3.5f);
  EXPECT_EQ(zones[1].points.size(), 3u);
  // The origin lies in Box, which also comes first in the table. At 6, 6 the point is beyond Box's
  // limit of 5 but inside Tri, as 6 + 6 is less than 20, so the offset is 2.
  EXPECT_EQ(location::utcOffsetAt(zones, 0, 0), -3.5);
  EXPECT_EQ(location::utcOffsetAt(zones, 6, 6), 2.0);

  std::ifstream notice(out + "NOTICE");
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string text((std::istreambuf_iterator<char>(notice)), std::istreambuf_iterator<char>());
  // The sources do not contain this name, so the generator has to add the credit itself.
  EXPECT_NE(text.find("GeoNames"), std::string::npos);
  EXPECT_NE(text.find("The MIT License (MIT)\n\nCopyright (c) 2020 Someone\n"), std::string::npos) << text;
}

TEST_F(LocationGeneratorTest, MalformedSourcesWriteNoTable) {
  struct Case {
    const char* what;
    Sources sources;
  } cases[4];
  cases[0].what = "country index outside the countries";
  // The default countries have indexes 0 and 1, so 2 is the first one out of range.
  cases[0].sources.locations = "name,lat,lon,third,country_index\nx,1,2,3,2\n";
  cases[1].what = "a field too many";
  cases[1].sources.locations = "name,lat,lon,third,country_index\nx,1,2,3,0,9\n";
  cases[2].what = "a polygon of two points";
  // Two points are enough for the type 0 Box in the default sources, but not for type 1.
  cases[2].sources.zones = "name,type,utc_offset,points\nP,1,2,0:0 1:1\n";
  cases[3].what = "a latitude that is no number";
  cases[3].sources.locations = "name,lat,lon,third,country_index\nx,north,2,3,0\n";
  for (const auto& c : cases) {
    // Clears the previous case's output, so that a file it left behind is not blamed on this one.
    std::filesystem::remove_all(folder() + "out");
    EXPECT_FALSE(generate(c.sources)) << c.what;
    // Even tables whose own source is valid must be absent: one bad source stops the whole set.
    for (const char* f : {"out/countries.dat", "out/locations.dat", "out/time_zones.dat", "out/NOTICE"})
      EXPECT_FALSE(exists(f)) << c.what << ": " << f;
  }
}
