#pragma once
// The outline of an IES light's photometric web, as the IES locator draws
// it: for every measured direction a point at a distance proportional to its
// candela value, joined into polylines ("pieces") with the copies that the
// file's symmetry implies, then flattened into a line list.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <maya/MFloatVector.h>
#include <maya/MString.h>

#include "lights/IES/IESProcessor.h"

struct IESOutlinePoint {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// A polyline of at most kMaxIESPiecePoints points.
using IESOutlinePiece = std::vector<IESOutlinePoint>;
constexpr std::size_t kMaxIESPiecePoints = 32;

// What a user of the outline draws: vertices joined by index pairs.
struct IESOutline {
  MString filePath;                    // the file the outline was last built for
  std::vector<std::uint32_t> indices;  // a line list, two indices a segment
  std::vector<MFloatVector> vertices;
};

// Results of buildIESOutline.
enum IESOutlineResult : int {
  IESOutlineBuilt = 0,
  IESOutlineInvalidData = 1,  // the record fails IESLightData::isValid
  IESOutlineNoEdges = 2,      // nothing to draw; kept for its message, not given today
  IESOutlineTooLarge = 3,     // more than kMaxIESOutlineVertices vertices
};

// The most vertices a viewport outline may have. A valid file can measure
// far more directions than a viewport needs (10,000 by 5,000 angles, with
// the symmetry copies, would take some 8 GB); such a file is still the
// renderer's light, but its outline is refused and the locator shows its
// default shape. A million vertices take some 30 MB with their indices.
constexpr std::size_t kMaxIESOutlineVertices = 1000000;

// The number of vertices the line list of data's web has (points of pieces
// of two points or more, symmetry copies included); 0 for an invalid record.
std::size_t iesOutlineVertexCount(const IESProcessor::IESLightData& data);

// The pieces of data's web, positions multiplied by scale. Returns an
// IESOutlineResult; pieces is emptied first and stays empty on failure. A
// web of more than kMaxIESOutlineVertices vertices is not built.
int buildIESOutline(const IESProcessor::IESLightData& data, float scale, std::vector<IESOutlinePiece>& pieces);

// Parses the IES file at path and fills outline's indices and vertices with
// its web (scale 0.05). A file that cannot be read or shown is reported
// (one error line and a dialog) and leaves both lists empty; the result says
// whether the outline was filled. A web too large to outline is a warning,
// and the outline gets the default shape. The file path is not touched.
bool loadIESOutline(const MString& path, IESOutline& outline);

// Rebuilds outline when force is set or path differs from the path it was
// built for; returns whether it rebuilt. An empty path gives the default
// shape, the locator sphere at half size.
bool updateIESOutline(IESOutline& outline, const MString& path, bool force);

// The reason texts shown for a parse result and for a build result; null
// when the code has none.
const char* iesParseFailureReason(int parseResult);
const char* iesOutlineFailureReason(int buildResult);
