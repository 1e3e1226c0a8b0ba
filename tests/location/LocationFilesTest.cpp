// The three table readers on hand-made files: the path as given, missing
// files, over-long strings and files that end early.
#include <vector>

#include "LocationFixture.h"
#include "lights/LocationTables.h"

namespace {
DatWriter oneCountry() { return DatWriter().i32(1).str("Land"); }
DatWriter oneLocation() { return DatWriter().i32(1).location("town", 1, 2, 3, 0); }
DatWriter noZones() { return DatWriter().i32(0); }
}  // namespace

TEST_F(LocationTest, PathIsUsedExactlyAsGiven) {
  // Without a trailing separator the file names are appended to the folder name.
  load(oneCountry(), oneLocation(), noZones(), "data");
  EXPECT_EQ(mel("marloxLocation -search \"\"").asStringArray(), (std::vector<std::string>{"Town (Land)"}));
}

TEST_F(LocationTest, FirstPathWinsEvenWhenItFindsNothing) {
  mel("marloxLocation -path " + quoted(folder() + "missing/"));
  EXPECT_TRUE(location::tables().loaded);
  load(oneCountry(), oneLocation(), noZones());
  EXPECT_TRUE(mel("marloxLocation -search \"\"").asStringArray().empty());
  EXPECT_EQ(mel("marloxLocation -lat 0 -lon 15").asFloat(), 1.0);

  // Once reset (a new plug-in load) the tables are read again.
  location::resetTables();
  mel("marloxLocation -path " + quoted(folder()));
  EXPECT_EQ(mel("marloxLocation -search \"\"").asStringArray().size(), 1u);
}

TEST_F(LocationTest, StringsAreClampedAndCutAtZero) {
  const std::string longName(3000, 'x');
  DatWriter countries;
  // The 3000-byte name reads as 2047 bytes; the next length comes from its
  // 2048th to 2051st bytes ("xxxx", a huge count), and the file then ends.
  countries.i32(2).str(longName).str("Next");
  writeFile("countries.dat", countries.bytes());
  std::vector<std::string> table;
  location::ReadResult r = location::readCountries(folder() + "countries.dat", table);
  EXPECT_EQ(r.status, location::ReadStatus::kTruncated);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0], std::string(2047, 'x'));

  DatWriter cut;
  cut.i32(3).str(std::string("ab\0cd", 5)).i32(-5).str("after");
  writeFile("cut.dat", cut.bytes());
  r = location::readCountries(folder() + "cut.dat", table);
  EXPECT_EQ(r.status, location::ReadStatus::kOk);
  EXPECT_EQ(table, (std::vector<std::string>{"ab", "", "after"}));
}

TEST_F(LocationTest, MalformedFilesKeepTheRecordsReadInFull) {
  struct Case {
    const char* what;
    std::string bytes;
    location::ReadStatus status;
    std::size_t records;
  } cases[] = {
      {"empty file", "", location::ReadStatus::kTruncated, 0},
      {"negative count", DatWriter().i32(-3).location("a", 0, 0, 0, 0).bytes(), location::ReadStatus::kOk, 0},
      {"count beyond the file", DatWriter().i32(0x7FFFFFFF).location("a", 0, 0, 0, 0).bytes(),
       location::ReadStatus::kTruncated, 1},
      {"record cut short", DatWriter().i32(2).location("a", 0, 0, 0, 0).str("b").f32(1).bytes(),
       location::ReadStatus::kTruncated, 1},
      {"string cut short", DatWriter().i32(1).i32(10).raw("abc").bytes(), location::ReadStatus::kTruncated, 0},
  };
  for (const auto& c : cases) {
    writeFile("locations.dat", c.bytes);
    std::vector<location::Location> table;
    location::ReadResult r = location::readLocations(folder() + "locations.dat", table);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(table.size(), c.records) << c.what;
  }

  // Zones: a huge point count in a short file.
  writeFile("time_zones.dat", DatWriter().i32(1).str("z").i32(1).f32(2).i32(0x7FFFFFFF).f32(0).f32(0).bytes());
  std::vector<location::TimeZone> zones;
  EXPECT_EQ(location::readTimeZones(folder() + "time_zones.dat", zones).status, location::ReadStatus::kTruncated);
  EXPECT_TRUE(zones.empty());

  std::vector<location::TimeZone> none;
  EXPECT_EQ(location::readTimeZones(folder() + "absent.dat", none).status, location::ReadStatus::kCannotOpen);
}

TEST_F(LocationTest, CommandWarnsOfAFileThatEndsEarly) {
  DatWriter locations;
  locations.i32(3).location("kept", 1, 2, 3, 0).str("lost");
  load(oneCountry(), locations, noZones());
  EXPECT_TRUE(session().logContains("// Warning: Location file " + folder() +
                                    "locations.dat ends early: read 1 of 3 records. //"))
      << session().logText();
  EXPECT_EQ(mel("marloxLocation -search \"\"").asStringArray(), (std::vector<std::string>{"Kept (Land)"}));
}

TEST_F(LocationTest, ZonesReadInFileOrder) {
  DatWriter zones;
  zones.i32(2).zone("square", 1, 4.0f, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}).zone("box", 0, -2.0f, {{-1, -1}, {1, 1}});
  writeFile("time_zones.dat", zones.bytes());
  std::vector<location::TimeZone> table;
  ASSERT_EQ(location::readTimeZones(folder() + "time_zones.dat", table).status, location::ReadStatus::kOk);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].name, "square");
  EXPECT_EQ(table[0].shapeType, 1);
  EXPECT_EQ(table[0].utcOffset, 4.0f);
  ASSERT_EQ(table[0].points.size(), 4u);
  EXPECT_EQ(table[0].points[2], MFloatVector(10, 10, 0));
  EXPECT_EQ(table[1].points[0], MFloatVector(-1, -1, 0));
  // The square's edge at x = 0 is inside (lon < crossing), its far edge at x = 10 is not.
  EXPECT_EQ(location::utcOffsetAt(table, 5, 0), 4.0);
  EXPECT_EQ(location::utcOffsetAt(table, 5, 10), static_cast<double>(10.0f * 24.0f / 360.0f));
  EXPECT_EQ(location::utcOffsetAt(table, 0.5, 0.5), 4.0);  // the square comes first
}
