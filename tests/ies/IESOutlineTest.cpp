// The outline of an IES web: points, pieces, symmetry copies, the line list,
// the default shape and the file-change gate with its reports.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "IesTestSupport.h"
#include "lights/IES/IESOutline.h"
#include "lights/LocatorSphere.h"
#include "mayahost/Session.h"
#include "wrapper/MarloxError.h"

using iestest::iesFile;

namespace {

// Every report sees a clock two seconds on, so that no dialog is held back.
std::int64_t steppingClock() {
  static std::int64_t now = 0;
  return now += 2000000000LL;
}

// A type C file with the given angles and candela values.
std::string webFile(const std::vector<double>& vertical, const std::vector<double>& horizontal,
                    const std::vector<double>& candela) {
  auto join = [](const std::vector<double>& values) {
    std::string s;
    for (double v : values) s += std::to_string(v) + " ";
    return s + "\n";
  };
  return iesFile("1 1000 1 " + std::to_string(vertical.size()) + " " + std::to_string(horizontal.size()) +
                 " 1 2 0 0 0\n1 1 50\n" + join(vertical) + join(horizontal) + join(candela));
}

IESProcessor::IESLightData parseWeb(const std::vector<double>& vertical, const std::vector<double>& horizontal,
                                    const std::vector<double>& candela) {
  static int n = 0;
  std::wstring path =
      iestest::wide(iestest::writeFile("web" + std::to_string(++n) + ".ies", webFile(vertical, horizontal, candela)));
  IESProcessor::IESLightData data;
  EXPECT_EQ(IESProcessor::parse(path.c_str(), data), IESProcessor::Success);
  return data;
}

std::vector<double> steps(double from, double step, int count) {
  std::vector<double> v;
  for (int i = 0; i < count; ++i) v.push_back(from + step * i);
  return v;
}

class IESOutlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mayahost::Session::current().reset();
    MarloxError::setClockForTests(&steppingClock);
    MarloxError::resetDialogState();
  }
  void TearDown() override { MarloxError::setClockForTests(nullptr); }

  static std::vector<std::string> errorLines() {
    std::vector<std::string> lines;
    for (const auto& e : mayahost::Session::current().log())
      if (e.kind == mayahost::LogKind::Error) lines.push_back(e.text);
    return lines;
  }
  static std::size_t queuedDialogs() { return mayahost::Session::current().idleQueueSize(); }
};

void expectPoint(const IESOutlinePoint& p, float x, float y, float z) {
  EXPECT_NEAR(p.x, x, 1e-5f);
  EXPECT_NEAR(p.y, y, 1e-5f);
  EXPECT_NEAR(p.z, z, 1e-5f);
}

}  // namespace

TEST_F(IESOutlineTest, SinglePlaneIsMirroredAndTurned) {
  // Vertical 0 to 180 in the x-y plane, c = 100 everywhere, scale 0.5.
  IESProcessor::IESLightData data = parseWeb({0, 90, 180}, {0}, {100, 100, 100});
  std::vector<IESOutlinePiece> pieces;
  ASSERT_EQ(buildIESOutline(data, 0.5f, pieces), IESOutlineBuilt);
  ASSERT_EQ(pieces.size(), 4u);
  for (const IESOutlinePiece& piece : pieces) ASSERT_EQ(piece.size(), 3u);
  expectPoint(pieces[0][0], 50, 0, 0);
  expectPoint(pieces[0][1], 0, 50, 0);
  expectPoint(pieces[0][2], -50, 0, 0);
  expectPoint(pieces[1][1], 0, -50, 0);  // mirrored across y
  expectPoint(pieces[2][1], 0, 0, 50);   // (x, y, z) -> (x, -z, y)
  expectPoint(pieces[3][1], 0, 0, -50);
}

TEST_F(IESOutlineTest, SymmetryByLastHorizontalAngle) {
  struct Row {
    std::vector<double> horizontal;
    std::size_t pieces;
  };
  const std::vector<Row> rows = {
      {{0}, 4}, {{0, 45, 90}, 12}, {{0, 90, 180}, 6}, {{0, 90, 180, 270, 360}, 5}};
  for (const Row& row : rows) {
    std::vector<double> candela(row.horizontal.size() * 3, 10.0);
    IESProcessor::IESLightData data = parseWeb({0, 45, 90}, row.horizontal, candela);
    std::vector<IESOutlinePiece> pieces;
    ASSERT_EQ(buildIESOutline(data, 1.0f, pieces), IESOutlineBuilt);
    EXPECT_EQ(pieces.size(), row.pieces) << row.horizontal.back();
  }

  // The quadrant: the measured pieces, their y mirror, then the z mirror of
  // both, in that order. At h = 90 the points lie on z.
  IESProcessor::IESLightData data = parseWeb({0, 45, 90}, {0, 45, 90}, std::vector<double>(9, 10.0));
  std::vector<IESOutlinePiece> pieces;
  ASSERT_EQ(buildIESOutline(data, 1.0f, pieces), IESOutlineBuilt);
  expectPoint(pieces[2][0], 0, 0, 10);
  expectPoint(pieces[0][2], 0, 10, 0);
  expectPoint(pieces[3][2], 0, -10, 0);
  expectPoint(pieces[8][0], 0, 0, -10);
  expectPoint(pieces[11][0], 0, 0, -10);
}

TEST_F(IESOutlineTest, LongRunsAreCutIntoPiecesOf32) {
  struct Row {
    int points;
    std::vector<std::size_t> sizes;
  };
  for (const Row& row : std::vector<Row>{{40, {32, 9}}, {32, {32, 1}}, {31, {31}}, {63, {32, 32, 1}}}) {
    std::vector<double> candela = steps(1, 1, row.points);
    IESProcessor::IESLightData data = parseWeb(steps(0, 1, row.points), {360}, candela);
    std::vector<IESOutlinePiece> pieces;
    ASSERT_EQ(buildIESOutline(data, 1.0f, pieces), IESOutlineBuilt);
    ASSERT_EQ(pieces.size(), row.sizes.size()) << row.points;
    for (std::size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].size(), row.sizes[i]) << row.points;
    // A new piece starts at the point that closed the one before.
    if (pieces.size() > 1) {
      EXPECT_EQ(pieces[1][0].x, pieces[0][31].x);
    }
  }
}

TEST_F(IESOutlineTest, InvalidRecordBuildsNothing) {
  IESProcessor::IESLightData data = parseWeb({0, 90}, {0}, {1, 2});
  data.photometricType = 2;
  std::vector<IESOutlinePiece> pieces(3);
  EXPECT_EQ(buildIESOutline(data, 1.0f, pieces), IESOutlineInvalidData);
  EXPECT_TRUE(pieces.empty());
}

TEST_F(IESOutlineTest, LineListFromPieces) {
  // 32 points in one plane: pieces of 32 and 1 point, mirrored to 4 of each.
  // The single points add nothing; each 32-point piece adds 31 segments.
  // Zero candela values put points at the origin and still make segments.
  std::vector<double> candela = steps(0, 1, 32);
  candela[5] = 0.0;
  std::string text = webFile(steps(0, 1, 32), {0}, candela);
  IESOutline outline;
  ASSERT_TRUE(loadIESOutline(MString(iestest::writeFile("line.ies", text).string()), outline));
  EXPECT_EQ(outline.vertices.size(), 4u * 32);
  ASSERT_EQ(outline.indices.size(), 4u * 31 * 2);
  const std::vector<std::uint32_t> start = {0, 1, 1, 2, 2, 3};
  EXPECT_EQ(std::vector<std::uint32_t>(outline.indices.begin(), outline.indices.begin() + 6), start);
  EXPECT_EQ(outline.indices[61], 31u);
  EXPECT_EQ(outline.indices[62], 32u);  // the next piece's first vertex
  EXPECT_EQ(outline.vertices[0].x, 0.0f);
  EXPECT_EQ(outline.vertices[5].x, 0.0f);
  EXPECT_EQ(outline.vertices[5].y, 0.0f);
  EXPECT_NEAR(outline.vertices[1].x, 0.05f * std::cos(0.01745329238474369), 1e-6);
  EXPECT_TRUE(errorLines().empty());
  EXPECT_EQ(queuedDialogs(), 0u);
}

TEST_F(IESOutlineTest, FailuresAreReportedWithTheirReason) {
  struct Row {
    std::string text;  // empty: no file at all
    const char* reason;
  };
  std::string typeB = webFile({0, 90}, {0}, {1, 2});
  typeB.replace(typeB.find(" 1 2 0 0 0"), 10, " 2 2 0 0 0");
  const std::vector<Row> rows = {
      {"", "Failed to open the file"},
      {"not an ies file\n", "Wrong file (not *ies)"},
      {typeB, "Invalid data in ies file"},
      {webFile({0, 90}, {0}, {1, 2}) + "7\n", "ies file parsing failed"},
      {"IESNA91\n1 2 3\n", "Unexpected end of ies file"},
  };
  int n = 0;
  for (const Row& row : rows) {
    mayahost::Session::current().reset();
    std::filesystem::path path = iestest::scratchFolder() / ("bad" + std::to_string(++n) + ".ies");
    if (!row.text.empty()) iestest::writeFile(path.filename().string(), row.text);
    IESOutline outline;
    outline.vertices.resize(3);
    outline.indices.resize(2);
    EXPECT_FALSE(loadIESOutline(MString(path.string()), outline));
    EXPECT_TRUE(outline.vertices.empty());
    EXPECT_TRUE(outline.indices.empty());
    std::vector<std::string> lines = errorLines();
    ASSERT_EQ(lines.size(), 1u) << row.reason;
    EXPECT_EQ(lines[0], std::string("Tolvane Pelorin (critical): Parse error - QEL Error: Failed to parse ies file "
                                    "(reason: ") +
                            row.reason + ") ");
    EXPECT_EQ(queuedDialogs(), 1u) << row.reason;
  }
}

TEST_F(IESOutlineTest, FileChangeGate) {
  IESOutline outline;
  // No file: the half-size sphere.
  EXPECT_TRUE(updateIESOutline(outline, MString(), true));
  ASSERT_EQ(outline.vertices.size(), LocatorSphere::kVertexCount);
  ASSERT_EQ(outline.indices.size(), LocatorSphere::kWireIndexCount);
  EXPECT_FLOAT_EQ(outline.vertices[0].x, 0.148778f * 0.5f);
  EXPECT_FLOAT_EQ(outline.vertices[LocatorSphere::kNorthPole].y, 0.5f);
  EXPECT_EQ(outline.indices[2], 1u);
  EXPECT_FALSE(updateIESOutline(outline, MString(), false));

  // A missing file: one report, an empty outline, and no second report until
  // the path changes or a rebuild is forced.
  MString missing((iestest::scratchFolder() / "gone.ies").string());
  EXPECT_TRUE(updateIESOutline(outline, missing, false));
  EXPECT_EQ(outline.filePath, missing);
  EXPECT_TRUE(outline.vertices.empty());
  EXPECT_TRUE(outline.indices.empty());
  EXPECT_EQ(errorLines().size(), 1u);
  EXPECT_FALSE(updateIESOutline(outline, missing, false));
  EXPECT_EQ(errorLines().size(), 1u);
  EXPECT_TRUE(updateIESOutline(outline, missing, true));
  EXPECT_EQ(errorLines().size(), 2u);

  // A good file afterwards shows its web.
  MString good(iestest::dataFile("quadrant_crlf.ies").string());
  EXPECT_TRUE(updateIESOutline(outline, good, false));
  EXPECT_EQ(outline.vertices.size(), 12u * 5);
  EXPECT_EQ(outline.indices.size(), 12u * 4 * 2);
  EXPECT_EQ(errorLines().size(), 2u);
}

TEST_F(IESOutlineTest, VertexCountIsTheLineListsSize) {
  struct Row {
    int points;
    std::vector<double> horizontal;
  };
  const std::vector<Row> rows = {{1, {0}},          {2, {0}},         {31, {0, 45, 90}}, {32, {0, 180}},
                                 {33, {0, 90, 360}}, {40, {0, 30, 90}}, {63, {0}},        {64, {0, 100, 180}},
                                 {94, {360}},        {95, {0, 360}}};
  int n = 0;
  for (const Row& row : rows) {
    const std::size_t h = row.horizontal.size();
    const std::string text = webFile(steps(0, 1, row.points), row.horizontal, steps(1, 1, row.points * int(h)));
    const std::filesystem::path path = iestest::writeFile("count" + std::to_string(++n) + ".ies", text);
    IESProcessor::IESLightData data;
    ASSERT_EQ(IESProcessor::parse(iestest::wide(path).c_str(), data), IESProcessor::Success);
    IESOutline outline;
    ASSERT_TRUE(loadIESOutline(MString(path.string()), outline));
    EXPECT_EQ(iesOutlineVertexCount(data), outline.vertices.size()) << row.points << " by " << h;
  }
  IESProcessor::IESLightData invalid;
  EXPECT_EQ(iesOutlineVertexCount(invalid), 0u);
}

// A web of 32 vertical angles (one piece of 32 points and one of a single
// point each) over n horizontal angles up to 360: 32 n vertices, no copies.
IESProcessor::IESLightData syntheticWeb(std::size_t horizontalCount) {
  IESProcessor::IESLightData d;
  d.lampCount = 1;
  d.lumensPerLamp = -1.0;
  d.photometricType = 1;
  d.unitsType = 2;
  d.ballastFactor = 1;
  d.futureUse = 1;
  d.inputWatts = 10.0;
  d.verticalAngles = steps(0, 1, 32);
  d.verticalAngleCount = 32;
  for (std::size_t i = 0; i < horizontalCount; ++i) d.horizontalAngles.push_back(360.0 * i / (horizontalCount - 1));
  d.horizontalAngleCount = static_cast<std::int32_t>(horizontalCount);
  d.candelaValues.assign(horizontalCount * 32, 1.0);
  return d;
}

TEST_F(IESOutlineTest, AWebPastTheVertexLimitIsNotBuilt) {
  const std::size_t atLimit = kMaxIESOutlineVertices / 32;
  ASSERT_EQ(atLimit * 32, kMaxIESOutlineVertices);
  std::vector<IESOutlinePiece> pieces;
  const IESProcessor::IESLightData largest = syntheticWeb(atLimit);
  ASSERT_TRUE(largest.isValid());
  EXPECT_EQ(iesOutlineVertexCount(largest), kMaxIESOutlineVertices);
  EXPECT_EQ(buildIESOutline(largest, 1.0f, pieces), IESOutlineBuilt);
  EXPECT_EQ(pieces.size(), 2 * atLimit);

  const IESProcessor::IESLightData tooLarge = syntheticWeb(atLimit + 1);
  EXPECT_EQ(iesOutlineVertexCount(tooLarge), kMaxIESOutlineVertices + 32);
  EXPECT_EQ(buildIESOutline(tooLarge, 1.0f, pieces), IESOutlineTooLarge);
  EXPECT_TRUE(pieces.empty());
}

TEST_F(IESOutlineTest, AFileTooLargeToOutlineWarnsAndShowsTheSphere) {
  // 1000 vertical by 260 horizontal angles over a quadrant: 1032 vertices a
  // run, four copies, 1,073,280 vertices in all.
  const std::vector<double> horizontal = steps(0, 90.0 / 259, 260);
  ASSERT_NEAR(horizontal.back(), 90.0, 1e-9);
  // One line of candela values per horizontal angle, as such files are
  // written (a single line would pass the parser's line limit).
  std::string text = webFile(steps(0, 0.18, 1000), horizontal, {});
  std::string run;
  for (int i = 0; i < 1000; ++i) run += "1 ";
  for (int i = 0; i < 260; ++i) text += run + "\n";
  const MString path(iestest::writeFile("large.ies", text).string());
  IESOutline outline;
  EXPECT_TRUE(updateIESOutline(outline, path, false));
  ASSERT_EQ(outline.vertices.size(), LocatorSphere::kVertexCount) << errorLines().size();
  EXPECT_EQ(outline.indices.size(), LocatorSphere::kWireIndexCount);
  EXPECT_FLOAT_EQ(outline.vertices[LocatorSphere::kNorthPole].y, 0.5f);
  EXPECT_TRUE(errorLines().empty());
  EXPECT_EQ(queuedDialogs(), 0u);
  std::vector<std::string> warnings;
  for (const auto& e : mayahost::Session::current().log())
    if (e.kind == mayahost::LogKind::Warning) warnings.push_back(e.text);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("260 by 1000 angles, too many to outline in the viewport (1073280 vertices, more "
                             "than 1000000)"),
            std::string::npos)
      << warnings[0];
  EXPECT_NE(warnings[0].find(path.asChar()), std::string::npos);
}
