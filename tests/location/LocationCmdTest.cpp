// marloxLocation through the host's MEL: the shipped tables, the search and
// its display names, the index, the UTC offsets and the flags.
#include <fstream>
#include <sstream>

#include <maya/MArgList.h>
#include <maya/MStatus.h>

#include "LocationFixture.h"
#include "lights/LocationTables.h"
#include "lights/MarloxLocationCmd.h"

namespace {

const char* kWarning = "// Warning: Location index out of bounds. //";

// Two countries, four locations, a few zones.
DatWriter smallCountries() { return DatWriter().i32(2).str("USA").str("Norway"); }
DatWriter smallLocations() {
  return DatWriter()
      .i32(4)
      .location("new york", 40.7f, -74.0f, -5.0f, 0)
      .location("York", 1.0f, 2.0f, 3.0f, 0)
      .location("o'neil", 4.0f, 5.0f, 6.0f, 0)
      .location("saint-denis oslo", 59.9f, 10.75f, 1.0f, 1);
}
DatWriter noZones() { return DatWriter().i32(0); }

}  // namespace

TEST_F(LocationTest, ShippedTablesAnswerForRealCities) {
  mel(std::string("marloxLocation -path ") + quoted(LOCATION_MODULE_DATA_DIR));
  EXPECT_EQ(mel("marloxLocation -search \"\"").asStringArray().size(), 4378u);
  EXPECT_EQ(mel("marloxLocation -search \"London\"").asStringArray(),
            (std::vector<std::string>{"London (Canada)", "East London (South Africa)", "London (United Kingdom)"}));
  EXPECT_EQ(mel("marloxLocation -search \"Bordj el Kiffan\"").asStringArray(),
            (std::vector<std::string>{"Bordj El Kiffan (Algeria)"}));

  mel("marloxLocation -search \"Kabul\"");
  EXPECT_EQ(mel("marloxLocation -index 0").asFloatArray(),
            (std::vector<double>{34.52813f, 69.17233f, 4.5f}));

  // Each city's own coordinates fall in a zone of its offset.
  struct Case {
    const char* city;
    double offset;
  } cases[] = {{"Tokyo", 9}, {"Mumbai", 5.5}, {"Kabul", 4.5}, {"New York City", -5}, {"Oslo", 1}};
  for (const auto& c : cases) {
    ASSERT_FALSE(mel(std::string("marloxLocation -search \"") + c.city + "\"").asStringArray().empty()) << c.city;
    std::vector<double> v = mel("marloxLocation -index 0").asFloatArray();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2], c.offset) << c.city;
    std::ostringstream lookup;
    lookup.precision(9);
    lookup << "marloxLocation -latitude " << v[0] << " -longitude " << v[1];
    EXPECT_EQ(mel(lookup.str()).asFloat(), c.offset) << c.city;
  }
}

TEST_F(LocationTest, ShippedNoticeCarriesTheAttributions) {
  std::ifstream in(LOCATION_NOTICE_FILE);
  ASSERT_TRUE(in) << LOCATION_NOTICE_FILE;
  std::stringstream text;
  text << in.rdbuf();
  for (const char* part : {"GeoNames", "CC BY 4.0", "IANA tz database", "Copyright (c) 2020 Manuel de la Torre",
                           "THE SOFTWARE IS PROVIDED \"AS IS\""})
    EXPECT_NE(text.str().find(part), std::string::npos) << part;
}

TEST_F(LocationTest, SearchIsCaseSensitiveAndTitleCasesAfterSpaces) {
  load(smallCountries(), smallLocations(), noZones());
  struct Case {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"", {"New York (USA)", "York (USA)", "O'neil (USA)", "Saint-denis Oslo (Norway)"}},
      {"york", {"New York (USA)"}},  // the stored "York" is not found
      {"York", {"York (USA)"}},
      {"Atlantis", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mel(std::string("marloxLocation -search \"") + c.text + "\"").asStringArray(), c.names) << c.text;
}

TEST_F(LocationTest, DisplayNamesOnlyUpperCaseAsciiLetters) {
  const std::vector<std::string> countries = {"Ch"};
  struct Case {
    const char* name;
    std::int32_t country;
    const char* shown;
  } cases[] = {
      {"\xC3\xBCr\xC3\xBCmqi", 0, "\xC3\xBCr\xC3\xBCmqi (Ch)"},  // a multi-byte first letter stays as it is
      {"a  b 1c", 0, "A  B 1c (Ch)"},
      {"", 0, " (Ch)"},
      {"lost", 1, "Lost"},  // a country index outside the table shows the name alone
      {"lost", -1, "Lost"},
  };
  for (const auto& c : cases) {
    location::Location l;
    l.name = c.name;
    l.countryIndex = c.country;
    EXPECT_EQ(location::locationDisplayName(l, countries), c.shown) << c.name;
  }
}

TEST_F(LocationTest, IndexRefersToTheLatestSearch) {
  load(smallCountries(), smallLocations(), noZones());
  // No search yet: every index is out of bounds.
  EXPECT_TRUE(mel("marloxLocation -index 0").isVoid());
  EXPECT_TRUE(session().logContains(kWarning));

  mel("marloxLocation -search \"o\"");  // new york, York, o'neil, saint-denis oslo
  EXPECT_EQ(mel("marloxLocation -index 2").asFloatArray(), (std::vector<double>{4, 5, 6}));
  mel("marloxLocation -search \"oslo\"");
  EXPECT_EQ(mel("marloxLocation -index 0").asFloatArray(), (std::vector<double>{59.9f, 10.75f, 1}));
  for (const char* index : {"1", "-1", "4294967295"}) {
    session().clearLog();
    EXPECT_TRUE(mel(std::string("marloxLocation -index ") + index).isVoid()) << index;
    EXPECT_TRUE(session().logContains(kWarning)) << index;
  }

  // A search that finds nothing empties the results.
  mel("marloxLocation -search \"Atlantis\"");
  session().clearLog();
  EXPECT_TRUE(mel("marloxLocation -index 0").isVoid());
  EXPECT_TRUE(session().logContains(kWarning));
}

TEST_F(LocationTest, OffsetsFollowTheFirstMatchingZone) {
  DatWriter zones;
  zones.i32(5)
      .zone("enclave", 0, 7.0f, {{10, 10}, {11, 11}})
      .zone("unknown shape", 2, 9.0f, {{-180, -90}, {180, 90}})
      .zone("one point", 0, 8.0f, {{20, 20}})
      .zone("triangle", 1, 2.0f, {{0, 0}, {20, 0}, {0, 20}})
      .zone("reversed box", 0, -3.0f, {{-50, 10}, {-60, 0}});
  load(smallCountries(), smallLocations(), zones);
  struct Case {
    double lat, lon, offset;
  } cases[] = {
      {10.5, 10.5, 7},    // the enclave comes before the triangle around it
      {11, 11, 7},        // box corners are inside
      {10, 10, 7},
      {5, 5, 2},          // inside the triangle
      {0, 19.9, 2},       // the bottom edge: lat < y is false on both ends of it, so the crossing comes from the slant
      {20, 0, 0},         // the apex vertex: outside by the strict comparisons, fallback 0
      {5, -55, -3},       // a box given max corner first
      {20, 20, 20.0f * 24.0f / 360.0f},  // a one-point box never matches
      {0, 45, 3.0},       // fallback: lon x 24 / 360
      {0, -7.5, -0.5},
      {30, 100, static_cast<double>(100.0f * 24.0f / 360.0f)},  // not rounded to whole hours
  };
  for (const auto& c : cases) {
    std::ostringstream cmd;
    cmd << "marloxLocation -latitude " << c.lat << " -longitude " << c.lon;
    EXPECT_EQ(mel(cmd.str()).asFloat(), c.offset) << cmd.str();
  }
}

TEST_F(LocationTest, OnlyTheFirstGivenActionRuns) {
  load(smallCountries(), smallLocations(), DatWriter().i32(1).zone("all", 0, 5.0f, {{-180, -90}, {180, 90}}));
  // -path first: nothing else happens, and the tables stay as loaded.
  EXPECT_TRUE(mel("marloxLocation -path \"/nowhere/\" -search \"\"").isVoid());
  EXPECT_EQ(mel("marloxLocation -search \"\" -latitude 0 -longitude 0").asStringArray().size(), 4u);
  EXPECT_EQ(mel("marloxLocation -index 0 -latitude 0 -longitude 0").asFloatArray().size(), 3u);
  EXPECT_EQ(mel("marloxLocation -lat 0 -lon 0").asFloat(), 5.0);
  // Half a point, or no flag at all, does nothing.
  EXPECT_TRUE(mel("marloxLocation -latitude 0").isVoid());
  EXPECT_TRUE(mel("marloxLocation -longitude 0").isVoid());
  EXPECT_TRUE(mel("marloxLocation").isVoid());
}

TEST_F(LocationTest, BadFlagsAreRefused) {
  // The host refuses what the registered syntax does not allow.
  for (const char* cmd : {"marloxLocation -bogus 1", "marloxLocation -index \"two\"", "marloxLocation -latitude",
                          "marloxLocation -lat \"north\" -lon 0"})
    EXPECT_FALSE(melError(cmd).empty()) << cmd;

  // Called with an argument list its syntax refuses, the command shows the
  // error, does nothing and still succeeds.
  load(smallCountries(), smallLocations(), noZones());
  mel("marloxLocation -search \"o\"");
  for (const char* flag : {"-index", "-bogus"}) {
    session().clearLog();
    MarloxLocationCmd cmd;
    MArgList args;
    args.addArg(MString(flag)).addArg(MString("many"));
    EXPECT_TRUE(cmd.doIt(args)) << flag;
    bool shown = false;
    for (const auto& e : session().log()) shown = shown || e.kind == mayahost::LogKind::Error;
    EXPECT_TRUE(shown) << flag;
    EXPECT_FALSE(session().logContains(kWarning)) << flag;
  }
}
