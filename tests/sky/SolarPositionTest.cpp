// The solar position algorithm on the published worked example, against
// the outputs recorded over a table of inputs, its input checks and a day
// without sunrise.

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SkyTestSupport.h"
#include "lights/SolarPosition.h"

namespace {

// name -> value of the worked example, for one source tag.
std::map<std::string, std::string> exampleValues(const std::string& tag) {
  std::ifstream in(dataPath("solar/spa/expected.txt"));
  EXPECT_TRUE(in);
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    std::string name, value, unit, source;
    fields >> name >> value >> unit >> source;
    // The first line for a name wins, so a repeated name under the same tag doesn't replace it.
    // Fields are split at white space, and a line with fewer than four of them has an empty source
    // and so doesn't match the tags used here.
    if (source == tag && !values.count(name)) values[name] = value;
  }
  return values;
}

// The digits are taken from fixed places, so each part needs two of them: "06:30:36" gives 6 +
// 30/60 + 36/3600 = 6.51 hours.
double hoursOf(const std::string& hhmmss) {
  return std::stoi(hhmmss.substr(0, 2)) + std::stoi(hhmmss.substr(3, 2)) / 60.0 + std::stoi(hhmmss.substr(6, 2)) / 3600.0;
}

// Lookups go through at(), which throws for a name the file lacks, so an incomplete example stops
// the test instead of running on a default. Selecting kAll asks for the incidence and the sunrise
// and sunset as well as the angles, which the tests below compare.
SolarPositionData exampleInput() {
  auto in = exampleValues("INPUT");
  auto d = [&](const char* name) { return std::stod(in.at(name)); };
  SolarPositionData s;
  s.year = std::stoi(in.at("year"));
  s.month = std::stoi(in.at("month"));
  s.day = std::stoi(in.at("day"));
  s.hour = std::stoi(in.at("hour"));
  s.minute = std::stoi(in.at("minute"));
  s.second = d("second");
  s.timeZone = d("timezone");
  s.deltaUt1 = d("delta_ut1");
  s.deltaT = d("delta_t");
  s.longitude = d("longitude");
  s.latitude = d("latitude");
  s.elevation = d("elevation");
  s.pressure = d("pressure");
  s.temperature = d("temperature");
  s.slope = d("slope");
  s.azimuthRotation = d("azm_rotation");
  s.atmosphericRefraction = d("atmos_refract");
  s.output = SolarPositionData::kAll;
  return s;
}

}  // namespace

TEST(SolarPositionTest, WorkedExampleMatchesTheTesterOutput) {
  SolarPositionData s = exampleInput();
  ASSERT_EQ(calculateSolarPosition(s), 0);
  auto expected = exampleValues("TESTER");
  auto e = [&](const char* name) { return std::stod(expected.at(name)); };
  EXPECT_NEAR(s.time.julianDay, e("jd"), 1e-6);
  EXPECT_NEAR(s.geocentric.earthLongitude, e("L"), 1e-5);
  EXPECT_NEAR(s.geocentric.earthLatitude, e("B"), 1e-9);
  EXPECT_NEAR(s.geocentric.earthRadius, e("R"), 1e-6);
  EXPECT_NEAR(s.topocentric.hourAngle, e("H"), 1e-6);
  EXPECT_NEAR(s.geocentric.nutationLongitude, e("delta_psi"), 1e-9);
  EXPECT_NEAR(s.geocentric.nutationObliquity, e("delta_epsilon"), 1e-9);
  EXPECT_NEAR(s.geocentric.obliquity, e("epsilon"), 1e-6);
  EXPECT_NEAR(s.zenith, e("zenith"), 1e-6);
  EXPECT_NEAR(s.azimuth, e("azimuth"), 1e-6);
  EXPECT_NEAR(s.incidence, e("incidence"), 1e-6);
  // The expected times are written in whole seconds, so the tolerance is one second expressed in
  // hours, about 0.00028.
  EXPECT_NEAR(s.sunrise, hoursOf(expected.at("sunrise")), 1.0 / 3600.0);
  EXPECT_NEAR(s.sunset, hoursOf(expected.at("sunset")), 1.0 / 3600.0);

  // A second source in the same file gives some of these values with more digits, hence the
  // tighter limits: 1e-9 for L here against 1e-5 above. The topocentric elevation is compared only
  // with this source.
  auto report = exampleValues("REPORT?");
  EXPECT_NEAR(s.geocentric.earthLongitude, std::stod(report.at("L")), 1e-9);
  EXPECT_NEAR(s.geocentric.earthLatitude, std::stod(report.at("B")), 1e-10);
  EXPECT_NEAR(s.geocentric.earthRadius, std::stod(report.at("R")), 1e-10);
  EXPECT_NEAR(s.topocentric.elevation, std::stod(report.at("e")), 1e-6);
}

// Every row of the recorded table: the same refusals, and the same numbers
// to 1e-9 wherever the row's output selection computes them.
TEST(SolarPositionTest, MatchesTheRecordedOutputs) {
  std::ifstream in(SKY_TEST_DATA "/solar_position_outputs.csv");
  ASSERT_TRUE(in) << "missing " SKY_TEST_DATA "/solar_position_outputs.csv";
  std::string line;
  std::vector<std::string> columns;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    // The first line that is not a comment names the columns. Values are then found by name, so
    // the order of the columns in the table is free.
    if (columns.empty()) {
      columns = fields;
      continue;
    }
    // getline gives no field after a final comma, so "a,b," splits into two fields for three
    // columns. Padding with empty strings keeps each column index valid for the lookup below.
    fields.resize(columns.size());
    auto at = [&](const char* name) -> const std::string& {
      for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == name) return fields[i];
      // The lambda must return a reference to something, so a misspelt column is recorded as a
      // failure and the first field stands in for it.
      ADD_FAILURE() << "no column " << name;
      return fields[0];
    };
    // strtod reads an empty field as 0 and accepts "nan", where std::stod would throw on the empty
    // one.
    auto number = [&](const char* name) { return std::strtod(at(name).c_str(), nullptr); };
    SolarPositionData s;
    s.year = std::stoi(at("year"));
    s.month = std::stoi(at("month"));
    s.day = std::stoi(at("day"));
    s.hour = std::stoi(at("hour"));
    s.minute = std::stoi(at("minute"));
    s.second = number("second");
    s.deltaUt1 = number("deltaUt1");
    s.deltaT = number("deltaT");
    s.timeZone = number("timeZone");
    s.longitude = number("longitude");
    s.latitude = number("latitude");
    s.elevation = number("elevation");
    s.pressure = number("pressure");
    s.temperature = number("temperature");
    s.slope = number("slope");
    s.azimuthRotation = number("azimuthRotation");
    s.atmosphericRefraction = number("refraction");
    s.output = std::stoi(at("output"));
    // Counted before the call, so rows that are meant to be refused are part of the total checked
    // at the end.
    ++rows;
    const int code = calculateSolarPosition(s);
    // Only the fact of a refusal is compared, not the code itself. Such a row has no results to
    // check, so it ends here.
    if (std::stoi(at("code")) != 0) {
      EXPECT_NE(code, 0) << line;
      continue;
    }
    ASSERT_EQ(code, 0) << line;
    const std::pair<const char*, double> outputs[] = {
        {"jd", s.time.julianDay},
        {"L", s.geocentric.earthLongitude},
        {"B", s.geocentric.earthLatitude},
        {"R", s.geocentric.earthRadius},
        {"deltaPsi", s.geocentric.nutationLongitude},
        {"deltaEpsilon", s.geocentric.nutationObliquity},
        {"epsilon", s.geocentric.obliquity},
        {"nu", s.geocentric.siderealTime},
        {"alpha", s.geocentric.rightAscension},
        {"delta", s.geocentric.declination},
        {"H", s.topocentric.hourAngle},
        {"e0", s.topocentric.elevationUncorrected},
        {"e", s.topocentric.elevation},
        {"zenith", s.zenith},
        {"azimuthAstro", s.azimuthAstro},
        {"azimuth", s.azimuth},
        {"incidence", s.incidence},
        {"eot", s.equationOfTime},
        {"sunrise", s.sunrise},
        {"transit", s.sunTransit},
        {"sunset", s.sunset},
    };
    for (const auto& [name, value] : outputs) {
      const std::string& text = at(name);
      // An empty cell means that nothing was recorded for this output, so whatever the field holds
      // is not judged.
      if (text.empty()) continue;
      const double recorded = std::strtod(text.c_str(), nullptr);
      // NaN is not within any tolerance of another value, not even of NaN, so a recorded NaN needs
      // its own test.
      if (std::isnan(recorded)) {
        EXPECT_TRUE(std::isnan(value)) << name << " in " << line;
      } else {
        EXPECT_NEAR(value, recorded, 1e-9) << name << " in " << line;
      }
    }
  }
  // Without a minimum the test would pass on a table that is empty or cut short, since the loop
  // would then check little or nothing.
  EXPECT_GT(rows, 300);
}

// Each case starts from the accepted worked example and spoils one thing, so a refusal can come
// only from that change. The lambdas capture nothing, which lets them convert to the plain
// function pointer in Case.
TEST(SolarPositionTest, RejectsInputsOutOfRangeAndLeavesTheOutputs) {
  struct Case {
    const char* what;
    void (*change)(SolarPositionData&);
  };
  const Case cases[] = {
      {"minute 60", [](SolarPositionData& s) { s.minute = 60; }},
      {"second 60", [](SolarPositionData& s) { s.second = 60; }},
      {"year 6001", [](SolarPositionData& s) { s.year = 6001; }},
      {"year -2001", [](SolarPositionData& s) { s.year = -2001; }},
      {"hour 24 with minutes", [](SolarPositionData& s) { s.hour = 24; s.minute = 1; }},
      {"hour 24 with seconds", [](SolarPositionData& s) { s.hour = 24; s.second = 1; }},
      {"time zone 19", [](SolarPositionData& s) { s.timeZone = 19; }},
      {"longitude 181", [](SolarPositionData& s) { s.longitude = 181; }},
      {"latitude NaN", [](SolarPositionData& s) { s.latitude = std::nan(""); }},
      {"month 13", [](SolarPositionData& s) { s.month = 13; }},
  };
  for (const Case& c : cases) {
    SolarPositionData s = exampleInput();
    c.change(s);
    // Marker values set just before the call. A zenith angle can't be negative, so finding -1 and
    // -2 unchanged, compared exactly, shows that a refused call wrote neither field.
    s.zenith = -1.0;
    s.azimuth = -2.0;
    EXPECT_NE(calculateSolarPosition(s), 0) << c.what;
    EXPECT_EQ(s.zenith, -1.0) << c.what;
    EXPECT_EQ(s.azimuth, -2.0) << c.what;
  }
  // The counterpart of the two hour 24 cases: 24:00:00 is accepted as the end of the day, but one
  // minute or one second more is not.
  SolarPositionData midnight = exampleInput();
  midnight.hour = 24;
  midnight.minute = 0;
  midnight.second = 0;
  EXPECT_EQ(calculateSolarPosition(midnight), 0);
}

TEST(SolarPositionTest, PolarNightHasNoSunrise) {
  // At latitude 89 in late December the sun's declination is near -23.4 degrees, so even at noon
  // it stands about 90 - 89 - 23.4 = -22.4 degrees high. A day without sunrise is a valid result:
  // the call returns 0 and both times hold the marker constant.
  SolarPositionData s = exampleInput();
  s.latitude = 89.0;
  s.month = 12;
  s.day = 21;
  ASSERT_EQ(calculateSolarPosition(s), 0);
  EXPECT_EQ(s.sunrise, SolarPositionData::kNoSunriseOrSunset);
  EXPECT_EQ(s.sunset, SolarPositionData::kNoSunriseOrSunset);
  EXPECT_LT(s.topocentric.elevation, 0.0);
}
