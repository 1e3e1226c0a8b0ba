#pragma once
// The location tables behind marloxLocation: countries, named locations and
// time-zone shapes, read from the three data files that ship in the module,
// with the name search and the UTC-offset lookup.
//
// The tables are process-wide and filled once per plug-in load (by the first
// "-path"); they are only touched on the main thread and are not locked.

#include <cstdint>
#include <string>
#include <vector>

#include <maya/MFloatVector.h>

namespace location {

struct Location {
  std::string name;
  float value1 = 0.0f;  // latitude, degrees north
  float value2 = 0.0f;  // longitude, degrees east
  float value3 = 0.0f;  // UTC offset at standard time, hours
  std::int32_t countryIndex = 0;
};

enum ShapeType : std::int32_t { kShapeBox = 0, kShapePolygon = 1 };

struct TimeZone {
  std::string name;
  std::vector<MFloatVector> points;  // (longitude, latitude, 0), degrees
  std::int32_t shapeType = kShapeBox;
  float utcOffset = 0.0f;
};

// How a file read went. A file that cannot be opened leaves its table empty;
// a file that ends before its counts are satisfied keeps the records read in
// full before the end and drops the partial one.
enum class ReadStatus { kOk, kCannotOpen, kTruncated };

struct ReadResult {
  ReadStatus status = ReadStatus::kOk;
  std::size_t expected = 0;  // the count the file announces (0 when negative)
  std::size_t read = 0;      // the records read in full
};

ReadResult readCountries(const std::string& fileName, std::vector<std::string>& countries);
ReadResult readLocations(const std::string& fileName, std::vector<Location>& locations);
ReadResult readTimeZones(const std::string& fileName, std::vector<TimeZone>& zones);

// "new york" in "USA" shows as "New York (USA)": the first byte and every
// byte after a space are upper-cased (ASCII a to z only). A country index
// outside the table shows the name alone.
std::string locationDisplayName(const Location& location, const std::vector<std::string>& countries);

// Inclusive bounds of the rectangle spanned by the zone's first two points;
// a zone with fewer than two points is never matched.
bool isInsideBox(const TimeZone& zone, float latitude, float longitude);
// Even-odd crossing rule over the zone's points, closed from the last point
// to the first; a zone without points is never matched.
bool isInsidePolygon(const TimeZone& zone, float latitude, float longitude);

// The offset of the first zone in table order that holds the point, else
// longitude x 24 / 360 (single precision, not rounded).
double utcOffsetAt(const std::vector<TimeZone>& zones, double latitude, double longitude);

// The process-wide tables and the copies made by the latest search.
struct Tables {
  std::vector<std::string> countries;
  std::vector<Location> locations;
  std::vector<TimeZone> timeZones;
  std::vector<Location> lastSearch;
  bool loaded = false;
};

Tables& tables();
// Empties every table and clears the loaded flag (tests).
void resetTables();

}  // namespace location
