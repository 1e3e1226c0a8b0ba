// MFileIO, MCommonSystemUtils, MTime, MAnimControl and MGlobal::deleteNode.
#include <maya/MFileIO.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <maya/MAnimControl.h>
#include <maya/MCommonSystemUtils.h>
#include <maya/MGlobal.h>
#include <maya/MTime.h>

#include "internal/Graph.h"
#include "internal/Notify.h"

using namespace mayahost::detail;

bool MFileIO::isReadingFile() { return host().readingFile; }
bool MFileIO::isOpeningFile() { return host().openingFile; }
MString MFileIO::currentFile() { return MString(host().sceneName); }

// The flag is ignored: the current scene is replaced without asking, and the result is success in
// every case.
MStatus MFileIO::newFile(bool) {
  newScene(host());
  return MS::kSuccess;
}

// The type string and the flag are ignored. When openScene fails, its error text goes to the host
// log, so the caller sees just kFailure.
MStatus MFileIO::open(const MString& fileName, const char*, bool) {
  std::string error;
  if (openScene(host(), fileName.str(), &error)) return MS::kSuccess;
  host().append(mayahost::LogKind::Error, error);
  return MS::kFailure;
}

MStatus MCommonSystemUtils::makeDirectory(const MString& path) {
  if (path.isEmpty()) return MS::kInvalidParameter;
  std::error_code ec;
  std::filesystem::create_directories(path.str(), ec);
  // Success is judged by whether a directory is there afterwards, because create_directories
  // returns false for one that already existed. An existing directory therefore succeeds, while a
  // plain file at the path fails.
  return std::filesystem::is_directory(path.str(), ec) ? MS::kSuccess : MS::kFailure;
}

MString MCommonSystemUtils::getEnv(const MString& variable, MStatus* status) {
  const char* v = variable.isEmpty() ? nullptr : std::getenv(variable.asChar());
  // The status tells an unset variable from one set to an empty string, since both return an empty
  // MString.
  if (status) *status = v ? MS::kSuccess : MS::kFailure;
  return MString(v ? v : "");
}

MStatus MCommonSystemUtils::putEnv(const MString& variable, const MString& value) {
  if (variable.isEmpty() || variable.index('=') >= 0) return MS::kInvalidParameter;
  return setenv(variable.asChar(), value.asChar(), 1) == 0 ? MS::kSuccess : MS::kFailure;
}

namespace {

// Seconds per unit.
double seconds(MTime::Unit u) {
  switch (u) {
    case MTime::kHours: return 3600;
    case MTime::kMinutes: return 60;
    case MTime::kSeconds: return 1;
    case MTime::kMilliseconds: return 0.001;
    case MTime::kGames: return 1.0 / 15;
    case MTime::kFilm: return 1.0 / 24;
    case MTime::kPALFrame: return 1.0 / 25;
    case MTime::kNTSCFrame: return 1.0 / 30;
    case MTime::kShowScan: return 1.0 / 48;
    case MTime::kPALField: return 1.0 / 50;
    case MTime::kNTSCField: return 1.0 / 60;
    // Zero marks a unit without a fixed length. setUnit, as and setUIUnit test for it before they
    // divide or store.
    default: return 0;
  }
}

}  // namespace

MStatus MTime::setUnit(Unit unit) {
  if (seconds(unit) == 0) return MS::kInvalidParameter;
  // Convert before changing unit_, because as() reads the old unit. In the other order the number
  // would stay as it was: 24 film frames would become 24 seconds instead of 1.
  value_ = as(unit);
  unit_ = unit;
  return MS::kSuccess;
}

double MTime::as(Unit unit) const {
  double s = seconds(unit);
  // Goes through seconds: 48 film frames are 2 seconds, which is 50 PAL frames. An unsupported
  // target unit gives 0.
  return s == 0 ? 0 : value_ * seconds(unit_) / s;
}

bool MTime::operator==(const MTime& o) const { return std::fabs(as(kSeconds) - o.as(kSeconds)) < 1e-9; }
// Uses the same tolerance as operator==, so two times that count as equal are not also ordered.
bool MTime::operator<(const MTime& o) const { return as(kSeconds) < o.as(kSeconds) - 1e-9; }
// The result keeps the unit of the left operand.
MTime MTime::operator+(const MTime& o) const { return MTime(value_ + o.as(unit_), unit_); }
MTime MTime::operator-(const MTime& o) const { return MTime(value_ - o.as(unit_), unit_); }

MTime::Unit MTime::uiUnit() { return static_cast<Unit>(host().timeUnit); }

MStatus MTime::setUIUnit(Unit unit) {
  if (seconds(unit) == 0) return MS::kInvalidParameter;
  host().timeUnit = unit;
  return MS::kSuccess;
}

namespace {

// A time kept in film frames, in the UI unit.
MTime inUiUnit(double filmFrames) {
  MTime t(filmFrames, MTime::kFilm);
  t.setUnit(MTime::uiUnit());
  return t;
}

}  // namespace

MTime MAnimControl::currentTime() { return inUiUnit(host().currentFrame); }

MStatus MAnimControl::setCurrentTime(const MTime& time) {
  const double frame = time.as(MTime::kFilm);
  // An unchanged frame sends no notification. The new frame is stored before notifying, so
  // listeners that read currentTime see the new value.
  if (frame == host().currentFrame) return MS::kSuccess;
  host().currentFrame = frame;
  mayahost::detail::notifyTimeChanged(host());
  return MS::kSuccess;
}

MTime MAnimControl::minTime() { return inUiUnit(host().minFrame); }
MTime MAnimControl::maxTime() { return inUiUnit(host().maxFrame); }

MStatus MAnimControl::setMinMaxTime(const MTime& min, const MTime& max) {
  // Equal ends are allowed and make a range of one time.
  if (max < min) return MS::kInvalidParameter;
  host().minFrame = min.as(MTime::kFilm);
  host().maxFrame = max.as(MTime::kFilm);
  return MS::kSuccess;
}

MStatus MGlobal::deleteNode(MObject& node) {
  NodePtr n = nodeOf(node);
  std::string error;
  if (!n || !mayahost::detail::deleteNode(host(), n, &error)) return MS::kFailure;
  return MS::kSuccess;
}
