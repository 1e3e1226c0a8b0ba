/*
 * Reads little-endian binary tables of countries, locations and time zones into vectors, then
 * answers lookups on them. The three public readers share readTable, which deals with opening, the
 * leading count and early ends, while each passes in a lambda that reads one record's fields in
 * file order. A UTC offset comes from testing the zones one after another, with a plain longitude
 * formula when none matches. The loaded data can live in one function-local Tables instance that
 * callers reach through tables().
 */
#include "lights/LocationTables.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace location {

namespace {

constexpr std::int32_t kMaxStringLength = 2047;

// Little-endian reads that tell whether the bytes were there.
class Reader {
 public:
  explicit Reader(const std::string& fileName) : in_(fileName, std::ios::binary) {}
  bool isOpen() const { return in_.is_open(); }

  bool readInt(std::int32_t& value) {
    unsigned char b[4];
    if (!readBytes(b, 4)) return false;
    // Building the value by shifts gives the same result on hosts of either byte order: the bytes
    // 01 02 00 00 become 1 + 2 * 256 = 513.
    std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    // Copying the bit pattern keeps the sign, so four FF bytes read as -1.
    std::memcpy(&value, &u, sizeof value);
    return true;
  }

  bool readFloat(float& value) {
    std::int32_t bits = 0;
    if (!readInt(bits)) return false;
    static_assert(sizeof(float) == sizeof(std::int32_t), "32-bit floats");
    std::memcpy(&value, &bits, sizeof value);
    return true;
  }

  // The length is clamped to 0..2047; the bytes after a longer string's
  // 2047th are not skipped. Only the bytes before the first zero are kept.
  bool readString(std::string& value) {
    std::int32_t length = 0;
    if (!readInt(length)) return false;
    // The clamp must come before the cast to size_t: a negative length would turn into a huge one,
    // and anything above 2047 would overrun the buffer.
    length = std::clamp(length, std::int32_t{0}, kMaxStringLength);
    char buffer[kMaxStringLength];
    if (!readBytes(buffer, static_cast<std::size_t>(length))) return false;
    const void* zero = std::memchr(buffer, 0, static_cast<std::size_t>(length));
    std::size_t kept = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - buffer)
                            : static_cast<std::size_t>(length);
    value.assign(buffer, kept);
    return true;
  }

 private:
  bool readBytes(void* out, std::size_t n) {
    // An empty string needs no bytes, so it succeeds even at the very end of the file.
    if (n == 0) return true;
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    // gcount holds what the last read delivered, so a read cut short by the end of the file counts
    // as a failure.
    return static_cast<std::size_t>(in_.gcount()) == n;
  }

  std::ifstream in_;
};

// Reads the count, then records until the count is met or the file ends.
// Records are appended one by one, so a count larger than the file can hold
// costs no memory beyond what the file holds.
template <class Record, class ReadRecord>
ReadResult readTable(const std::string& fileName, std::vector<Record>& table, ReadRecord readRecord) {
  table.clear();
  ReadResult result;
  Reader in(fileName);
  if (!in.isOpen()) {
    result.status = ReadStatus::kCannotOpen;
    return result;
  }
  std::int32_t count = 0;
  if (!in.readInt(count)) {
    result.status = ReadStatus::kTruncated;
    return result;
  }
  // A negative count is treated as zero, which ends with an empty table and status kOk.
  result.expected = count > 0 ? static_cast<std::size_t>(count) : 0;
  for (std::size_t i = 0; i < result.expected; ++i) {
    // A fresh record per pass means a failed read leaves nothing half-filled in the table, and a
    // zone's points start out empty.
    Record record;
    if (!readRecord(in, record)) {
      result.status = ReadStatus::kTruncated;
      break;
    }
    table.push_back(std::move(record));
  }
  result.read = table.size();
  return result;
}

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

ReadResult readCountries(const std::string& fileName, std::vector<std::string>& countries) {
  return readTable(fileName, countries, [](Reader& in, std::string& name) { return in.readString(name); });
}

ReadResult readLocations(const std::string& fileName, std::vector<Location>& locations) {
  return readTable(fileName, locations, [](Reader& in, Location& l) {
    // The && chain fixes the order in which fields are taken from the file and stops at the first
    // one that is cut off.
    return in.readString(l.name) && in.readFloat(l.value1) && in.readFloat(l.value2) && in.readFloat(l.value3) &&
           in.readInt(l.countryIndex);
  });
}

ReadResult readTimeZones(const std::string& fileName, std::vector<TimeZone>& zones) {
  return readTable(fileName, zones, [](Reader& in, TimeZone& z) {
    std::int32_t pointCount = 0;
    if (!in.readString(z.name) || !in.readInt(z.shapeType) || !in.readFloat(z.utcOffset) || !in.readInt(pointCount))
      return false;
    // A zero or negative point count skips the loop and yields a zone without points, which
    // neither shape test matches.
    for (std::int32_t i = 0; i < pointCount; ++i) {
      float x = 0.0f, y = 0.0f;
      if (!in.readFloat(x) || !in.readFloat(y)) return false;
      z.points.emplace_back(x, y, 0.0f);
    }
    return true;
  });
}

std::string locationDisplayName(const Location& location, const std::vector<std::string>& countries) {
  std::string name = location.name;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (i == 0 || name[i - 1] == ' ') name[i] = upperAscii(name[i]);
  if (location.countryIndex >= 0 && static_cast<std::size_t>(location.countryIndex) < countries.size())
    name += " (" + countries[static_cast<std::size_t>(location.countryIndex)] + ")";
  return name;
}

bool isInsideBox(const TimeZone& zone, float latitude, float longitude) {
  if (zone.points.size() < 2) return false;
  // The two corners may come in either order: (10, 50) and (-5, 40) accept longitudes -5 to 10 and
  // latitudes 40 to 50.
  const MFloatVector& a = zone.points[0];
  const MFloatVector& b = zone.points[1];
  return longitude >= std::min(a.x, b.x) && longitude <= std::max(a.x, b.x) && latitude >= std::min(a.y, b.y) &&
         latitude <= std::max(a.y, b.y);
}

bool isInsidePolygon(const TimeZone& zone, float latitude, float longitude) {
  const std::vector<MFloatVector>& p = zone.points;
  bool inside = false;
  // j trails i by one and starts at the last point, which closes the outline. With no points the
  // initial j wraps around, but the loop body never runs.
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    const float xi = p[i].x, yi = p[i].y, xj = p[j].x, yj = p[j].y;
    // An edge counts only if its ends lie on different sides of the latitude, so a horizontal edge
    // is dropped before the division by yj - yi. For an edge from (0, 0) to (10, 10) and latitude
    // 4 the crossing is at longitude 4; a point at longitude 3 toggles, one at 5 does not.
    if ((latitude < yi) != (latitude < yj) && longitude < (xj - xi) * (latitude - yi) / (yj - yi) + xi)
      inside = !inside;
  }
  return inside;
}

double utcOffsetAt(const std::vector<TimeZone>& zones, double latitude, double longitude) {
  const float lat = static_cast<float>(latitude);
  const float lon = static_cast<float>(longitude);
  for (const TimeZone& zone : zones) {
    // A shape type other than box or polygon leaves this false, so such a zone is passed over.
    bool inside = false;
    if (zone.shapeType == kShapeBox) inside = isInsideBox(zone, lat, lon);
    else if (zone.shapeType == kShapePolygon) inside = isInsidePolygon(zone, lat, lon);
    if (inside) return static_cast<double>(zone.utcOffset);
  }
  // Fifteen degrees make one hour: longitude 90 gives 6, and -75 gives -5.
  return static_cast<double>(lon * 24.0f / 360.0f);
}

Tables& tables() {
  static Tables instance;
  return instance;
}

// Assigning a new Tables keeps references obtained from tables() valid, but not references or
// iterators to elements inside its vectors.
void resetTables() { tables() = Tables(); }

}  // namespace location
