/*
 * Loads the city and time-zone tables and answers lookups on them, one kind of request per call.
 * The tables and the matches of the last search sit in the shared location::tables(), so they
 * outlive the command object, which Maya makes anew for each call. A script therefore gives the
 * path first, then searches, then asks for a match by its index. Each search replaces the list
 * that the indices refer to.
 */
#include "lights/MarloxLocationCmd.h"

#include <limits>
#include <string>

#include <maya/MArgDatabase.h>
#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include "lights/LocationTables.h"

namespace {

constexpr const char* kPathFlag = "-p";
constexpr const char* kSearchFlag = "-s";
constexpr const char* kIndexFlag = "-i";
constexpr const char* kLatitudeFlag = "-lat";
constexpr const char* kLongitudeFlag = "-lon";

// A file that ends early keeps what was read in full; say so, since the
// tables are not read again before the plug-in is reloaded.
void warnIfTruncated(const location::ReadResult& result, const std::string& fileName) {
  if (result.status != location::ReadStatus::kTruncated) return;
  MGlobal::displayWarning(MString(("Location file " + fileName + " ends early: read " + std::to_string(result.read) +
                                   " of " + std::to_string(result.expected) + " records.")
                                      .c_str()));
}

void loadTables(const std::string& folder) {
  location::Tables& t = location::tables();
  // A second path, whether the same or another, ends here and leaves the tables as they are.
  if (t.loaded) return;
  // The names are simply joined: "data/" gives "data/countries.dat", while "data" would give
  // "datacountries.dat".
  const std::string countries = folder + "countries.dat";
  const std::string locations = folder + "locations.dat";
  const std::string zones = folder + "time_zones.dat";
  warnIfTruncated(location::readCountries(countries, t.countries), countries);
  warnIfTruncated(location::readLocations(locations, t.locations), locations);
  warnIfTruncated(location::readTimeZones(zones, t.timeZones), zones);
  t.loaded = true;
}

// The returned names and lastSearch grow in step, so position n in the array is the index that a
// later -index call takes. The match is a case-sensitive substring test on the location's own
// name: "York" finds "New York", "york" does not, and an empty text matches every location.
MStringArray search(const MString& text) {
  location::Tables& t = location::tables();
  t.lastSearch.clear();
  const std::string needle(text.asChar(), text.length());
  MStringArray names;
  for (const location::Location& l : t.locations) {
    if (l.name.find(needle) == std::string::npos) continue;
    const std::string shown = location::locationDisplayName(l, t.countries);
    names.append(MString(shown.c_str(), static_cast<int>(shown.size())));
    // Kept as a whole record, so that an index call can read its values without searching again.
    t.lastSearch.push_back(l);
  }
  return names;
}

}  // namespace

MarloxLocationCmd::~MarloxLocationCmd() = default;

void* MarloxLocationCmd::creator() { return new MarloxLocationCmd(); }

MSyntax MarloxLocationCmd::newSyntax() {
  MSyntax syntax;
  syntax.addFlag(kPathFlag, "-path", MSyntax::kString);
  syntax.addFlag(kSearchFlag, "-search", MSyntax::kString);
  syntax.addFlag(kIndexFlag, "-index", MSyntax::kLong);
  syntax.addFlag(kLatitudeFlag, "-latitude", MSyntax::kDouble);
  syntax.addFlag(kLongitudeFlag, "-longitude", MSyntax::kDouble);
  return syntax;
}

MStatus MarloxLocationCmd::doIt(const MArgList& args) {
  // The command answers queries and never fails: arguments the syntax
  // refuses are shown as an error and nothing else happens.
  MStatus status;
  MArgDatabase db(newSyntax(), args, &status);
  if (!status) {
    MGlobal::displayError(db.errorText());
    return MS::kSuccess;
  }

  if (db.isFlagSet(kPathFlag)) {
    MString folder;
    db.getFlagArgument(kPathFlag, 0, folder);
    loadTables(std::string(folder.asChar(), folder.length()));
    return MS::kSuccess;
  }

  if (db.isFlagSet(kSearchFlag)) {
    MString text;
    db.getFlagArgument(kSearchFlag, 0, text);
    setResult(search(text));
    return MS::kSuccess;
  }

  if (db.isFlagSet(kIndexFlag)) {
    // Read as unsigned: a negative index wraps past every result and is out
    // of bounds like any other; so is one that cannot be read.
    unsigned int index = std::numeric_limits<unsigned int>::max();
    if (!db.getFlagArgument(kIndexFlag, 0, index)) index = std::numeric_limits<unsigned int>::max();
    const std::vector<location::Location>& results = location::tables().lastSearch;
    // An index of -1 arrives as 4294967295 and fails here. After a search without matches the size
    // is 0, so every index fails.
    if (index >= results.size()) {
      MGlobal::displayWarning("Location index out of bounds.");
      return MS::kSuccess;
    }
    const location::Location& l = results[index];
    MDoubleArray values;
    values.append(static_cast<double>(l.value1));
    values.append(static_cast<double>(l.value2));
    values.append(static_cast<double>(l.value3));
    setResult(values);
    return MS::kSuccess;
  }

  // Both coordinates are needed: with only one of them, or with no flag at all, the command
  // succeeds without setting a result.
  if (db.isFlagSet(kLatitudeFlag) && db.isFlagSet(kLongitudeFlag)) {
    double latitude = 0.0, longitude = 0.0;
    db.getFlagArgument(kLatitudeFlag, 0, latitude);
    db.getFlagArgument(kLongitudeFlag, 0, longitude);
    // Works on the zones that an earlier -path call loaded, so that call has to come first.
    setResult(location::utcOffsetAt(location::tables().timeZones, latitude, longitude));
  }
  return MS::kSuccess;
}
