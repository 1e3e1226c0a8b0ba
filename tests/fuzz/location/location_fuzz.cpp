// Fuzz target of the location tables' readers: the same bytes read as
// countries.dat, locations.dat and time_zones.dat, then used as the location
// command uses them (display names, the UTC-offset lookup over the zones).
// Besides the sanitizers' findings, it checks what the readers promise: no
// more records than the file announces, and the count of those read.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lights/LocationTables.h"
#include "FuzzInputFile.h"

namespace {

void checkResult(const location::ReadResult& result, std::size_t records) {
  if (result.status == location::ReadStatus::kCannotOpen) std::abort();  // the file is there
  if (result.read != records || result.read > result.expected) std::abort();
  if (result.status == location::ReadStatus::kOk && result.read != result.expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzInputFile file(".dat");
  file.write(data, size);

  std::vector<std::string> countries;
  const location::ReadResult countriesRead = location::readCountries(file.path(), countries);
  checkResult(countriesRead, countries.size());
  std::vector<location::Location> locations;
  const location::ReadResult locationsRead = location::readLocations(file.path(), locations);
  checkResult(locationsRead, locations.size());
  std::vector<location::TimeZone> zones;
  const location::ReadResult zonesRead = location::readTimeZones(file.path(), zones);
  checkResult(zonesRead, zones.size());

  for (const location::Location& l : locations) {
    (void)location::locationDisplayName(l, countries);
    (void)location::utcOffsetAt(zones, l.value1, l.value2);
  }
  // A few fixed points, so that zones are searched even without locations.
  for (const double lat : {-90.0, 0.0, 45.5, 90.0})
    for (const double lon : {-180.0, 0.0, 100.25, 180.0}) (void)location::utcOffsetAt(zones, lat, lon);
  return 0;
}
