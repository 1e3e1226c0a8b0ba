/*
 * Turns the measured directions of an IES file into line segments for the viewport, or into a
 * sphere when no file is set or its web is too large. updateIESOutline decides whether a rebuild
 * is due and hands a path to loadIESOutline, which parses the file, has buildIESOutline make the
 * pieces and flattens them into vertices and index pairs. iesOutlineVertexCount predicts the size
 * of that result by arithmetic alone. A change to the piece length, the shared end points, the
 * symmetry copies or the dropping of single points must therefore be made in all three.
 */
#include "lights/IES/IESOutline.h"

#include <cmath>
#include <string>

#include <maya/MGlobal.h>

#include "lights/LocatorSphere.h"
#include "shell/StringUtils.h"
#include "wrapper/MarloxError.h"

namespace {

// pi / 180 as single precision holds it, used in double precision.
constexpr double kDegreesToRadians = 0.01745329238474369;
constexpr float kOutlineScale = 0.05f;
constexpr float kDefaultShapeRadius = 0.5f;

using Mapping = IESOutlinePoint (*)(const IESOutlinePoint&);

IESOutlinePoint mirrorY(const IESOutlinePoint& p) { return {p.x, -p.y, p.z}; }
IESOutlinePoint mirrorZ(const IESOutlinePoint& p) { return {p.x, p.y, -p.z}; }
// Moves y onto z: a point (x, y, 0) becomes (x, 0, y), so a web in the xy plane gains a second one
// at right angles.
IESOutlinePoint quarterTurnX(const IESOutlinePoint& p) { return {p.x, -p.z, p.y}; }

// Appends a mapped copy of every piece in the list, in order.
void appendCopies(std::vector<IESOutlinePiece>& pieces, Mapping map) {
  // The count is fixed before the loop because the copies go into the list being read; testing
  // pieces.size() instead would never end.
  const std::size_t count = pieces.size();
  pieces.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    IESOutlinePiece copy;
    copy.reserve(pieces[i].size());
    for (const IESOutlinePoint& p : pieces[i]) copy.push_back(map(p));
    pieces.push_back(std::move(copy));
  }
}

MString reasonSuffix(const char* reason) {
  if (reason == nullptr) return MString();
  return MString(" (reason: ") + reason + ") ";
}

}  // namespace

const char* iesParseFailureReason(int parseResult) {
  switch (parseResult) {
    case IESProcessor::NoFileName: return "Given file is empty";
    case IESProcessor::WrongFile: return "Wrong file (not *ies)";
    case IESProcessor::CannotOpen: return "Failed to open the file";
    case IESProcessor::InvalidData: return "Invalid data in ies file";
    case IESProcessor::ParsingFailed: return "ies file parsing failed";
    case IESProcessor::UnexpectedEnd: return "Unexpected end of ies file";
    default: return nullptr;
  }
}

// IESOutlineTooLarge has no text here, since loadIESOutline handles it with a warning of its own.
const char* iesOutlineFailureReason(int buildResult) {
  switch (buildResult) {
    case IESOutlineInvalidData: return "Invalid ies data";
    case IESOutlineNoEdges: return "Could not build nay edges to show ies light";
    default: return nullptr;
  }
}

std::size_t iesOutlineVertexCount(const IESProcessor::IESLightData& data) {
  if (!data.isValid()) return 0;
  // A run of n points closes a piece of 32 at its 32nd point and every 31
  // points after; the piece left at the end counts when it has two points.
  const std::size_t n = data.verticalAngles.size();
  std::size_t perRun = n;
  if (n >= kMaxIESPiecePoints) {
    // For n = 40, closed is 1 and left is 1 + 8 = 9, so the run has 32 + 9 = 41 vertices, the 32nd
    // point counting twice. For n = 63, closed is 2 and left is 1, a lone point that is not drawn,
    // which gives 64.
    const std::size_t closed = 1 + (n - kMaxIESPiecePoints) / (kMaxIESPiecePoints - 1);
    const std::size_t left = 1 + (n - kMaxIESPiecePoints) % (kMaxIESPiecePoints - 1);
    perRun = closed * kMaxIESPiecePoints + (left >= 2 ? left : 0);
  } else if (n < 2) {
    perRun = 0;
  }
  // back() needs a non-empty list, which isValid has ensured.
  const double last = data.horizontalAngles.back();
  std::size_t copies = 1;
  if (IESProcessor::isNearAngle(last, 0.0) || IESProcessor::isNearAngle(last, 90.0)) {
    copies = 4;
  } else if (IESProcessor::isNearAngle(last, 180.0)) {
    copies = 2;
  }
  return data.horizontalAngles.size() * perRun * copies;
}

int buildIESOutline(const IESProcessor::IESLightData& data, float scale, std::vector<IESOutlinePiece>& pieces) {
  pieces.clear();
  if (!data.isValid()) return IESOutlineInvalidData;
  // Tested before any piece is allocated, as the count needs only the list sizes.
  if (iesOutlineVertexCount(data) > kMaxIESOutlineVertices) return IESOutlineTooLarge;

  // One run of points per horizontal angle, cut into pieces of at most 32
  // points; a new piece starts again at the point that closed the last one.
  const std::size_t verticalCount = data.verticalAngles.size();
  std::size_t next = 0;
  for (double horizontal : data.horizontalAngles) {
    const double h = horizontal * kDegreesToRadians;
    IESOutlinePiece piece;
    piece.reserve(kMaxIESPiecePoints);
    for (std::size_t v = 0; v < verticalCount; ++v) {
      const double vertical = data.verticalAngles[v] * kDegreesToRadians;
      // The candela table runs through the vertical angles of one horizontal angle after another,
      // so one running index serves both loops. isValid has matched the table's size to the
      // product of the two lists, which keeps it in bounds.
      const double c = data.candelaValues[next++];
      IESOutlinePoint p;
      // The three trigonometric factors form a unit vector, so the point lies at c * scale from
      // the origin: 1000 candela at scale 0.05 and both angles 0 gives (50, 0, 0).
      p.x = static_cast<float>(std::cos(h) * std::cos(vertical) * c) * scale;
      p.y = static_cast<float>(std::cos(h) * std::sin(vertical) * c) * scale;
      p.z = static_cast<float>(std::sin(h) * c) * scale;
      piece.push_back(p);
      if (piece.size() == kMaxIESPiecePoints) {
        pieces.push_back(std::move(piece));
        piece = IESOutlinePiece();
        piece.reserve(kMaxIESPiecePoints);
        // Repeating the closing point keeps the polyline unbroken across the cut. If the run ends
        // here, this piece stays a single point.
        piece.push_back(p);
      }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
  }

  // The symmetry the last horizontal angle implies.
  const double last = data.horizontalAngles.back();
  if (IESProcessor::isNearAngle(last, 0.0)) {  // one plane, rotationally symmetric
    // Each call doubles the list, copies of the first included, so the two make four webs. A last
    // angle of 360 matches no branch, as the file then covers the full turn itself.
    appendCopies(pieces, &mirrorY);
    appendCopies(pieces, &quarterTurnX);
  } else if (IESProcessor::isNearAngle(last, 90.0)) {  // one quadrant
    appendCopies(pieces, &mirrorY);
    appendCopies(pieces, &mirrorZ);
  } else if (IESProcessor::isNearAngle(last, 180.0)) {  // one half
    appendCopies(pieces, &mirrorZ);
  }
  return IESOutlineBuilt;
}

namespace {

// The locator sphere at half size.
void fillDefaultShape(IESOutline& outline) {
  const auto& sphere = LocatorSphere::vertices();
  const auto& wire = LocatorSphere::wireIndices();
  outline.vertices.clear();
  outline.vertices.reserve(LocatorSphere::kVertexCount);
  for (std::size_t i = 0; i < LocatorSphere::kVertexCount; ++i)
    outline.vertices.emplace_back(sphere[3 * i] * kDefaultShapeRadius, sphere[3 * i + 1] * kDefaultShapeRadius,
                                  sphere[3 * i + 2] * kDefaultShapeRadius);
  // The wire indices are taken unchanged, so the vertices above must keep the sphere's order.
  outline.indices.assign(wire.begin(), wire.end());
}

}  // namespace

bool loadIESOutline(const MString& path, IESOutline& outline) {
  outline.indices.clear();
  outline.vertices.clear();
  MarloxError error;

  IESProcessor::IESLightData data;
  const std::wstring widePath = toWide(path.str());
  const int parsed = IESProcessor::parse(widePath.c_str(), data);
  if (parsed != IESProcessor::Success) {
    MString details = MString("QEL Error: Failed to parse ies file") + reasonSuffix(iesParseFailureReason(parsed));
    error.report("Parse error", details, true, true);
  }

  std::vector<IESOutlinePiece> pieces;
  if (!error.hadError()) {
    const int built = buildIESOutline(data, kOutlineScale, pieces);
    // Tested ahead of the general failure below because it counts as a filled outline and returns
    // true.
    if (built == IESOutlineTooLarge) {
      // The file is fine for the renderer; only the viewport does without
      // its web.
      const std::string text = "QEL Warning: the ies file " + std::string(path.asChar()) + " measures " +
                               std::to_string(data.horizontalAngles.size()) + " by " +
                               std::to_string(data.verticalAngles.size()) +
                               " angles, too many to outline in the viewport (" +
                               std::to_string(iesOutlineVertexCount(data)) + " vertices, more than " +
                               std::to_string(kMaxIESOutlineVertices) +
                               "); the light is drawn as a sphere and renders from the file as usual.";
      MGlobal::displayWarning(MString(text.c_str()));
      fillDefaultShape(outline);
      return true;
    }
    if (built != IESOutlineBuilt) {
      MString details = MString("QEL Warning: ies file parsed successfully but failed to build it's representation") +
                        reasonSuffix(iesOutlineFailureReason(built));
      error.report("Show ies form failed", details, true, false);
    }
  }
  if (error.hadError()) return false;

  // Each piece of n >= 2 points adds its n - 1 segments.
  for (const IESOutlinePiece& piece : pieces) {
    // A single point would add one index without a partner and shift every later pair of the line
    // list.
    if (piece.size() < 2) continue;
    const auto first = static_cast<std::uint32_t>(outline.vertices.size());
    for (std::size_t i = 0; i < piece.size(); ++i) {
      outline.vertices.emplace_back(piece[i].x, piece[i].y, piece[i].z);
      const auto index = static_cast<std::uint32_t>(first + i);
      outline.indices.push_back(index);
      // Inner points end one segment and start the next, so they are listed twice: four points
      // from first = 10 give 10, 11, 11, 12, 12, 13.
      if (i != 0 && i + 1 != piece.size()) outline.indices.push_back(index);
    }
  }
  return true;
}

// A new outline has an empty filePath, so a first call with an empty path builds the sphere only
// when forced.
bool updateIESOutline(IESOutline& outline, const MString& path, bool force) {
  if (!force && path == outline.filePath) return false;
  // Stored before loading, so a file that fails is not parsed and reported again on each call;
  // force tries it again. The result is true even then, because the lists have been emptied.
  outline.filePath = path;
  if (path.isEmpty()) {
    fillDefaultShape(outline);
  } else {
    loadIESOutline(path, outline);
  }
  return true;
}
