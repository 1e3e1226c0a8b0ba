/*
 * Gives each GL test its own Xvfb child process, then judges the pictures by geometry instead of
 * stored images. SetUp remembers DISPLAY before anything can fail; TearDown releases the GL
 * contexts before it stops the server they are connected to. For the checks, expected lines are
 * projected to view pixels and compared with the lit pixels in both directions: one share finds
 * light off the lines, the other finds lines left dark.
 */
#include "GLFixture.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <mayahost/LegacyDraw.h>
#include <mayahost/Session.h>

#include "mel/Value.h"
#include "NodeTypeFromTable.h"
#include "SanitizerBuild.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

bool xvfbInstalled() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The last entry has no colon after it: for "/usr/bin:/bin" (13 characters) start goes 0, 9,
  // then 14, which ends the loop.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

void GLTest::SetUp() {
  const char* display = std::getenv("DISPLAY");
  hadDisplay_ = display != nullptr;
  if (display) savedDisplay_ = display;
  session().reset();
  session().setMode(MGlobal::kInteractive);
  // Without an X server these tests cannot check anything: they fail rather
  // than pass as skipped.
  if (!xvfbInstalled()) GTEST_FAIL() << "Xvfb is not installed, so there is no X server to draw on (tools/setup "
                                        "installs the xvfb package)";
  ASSERT_TRUE(startServer()) << "Xvfb did not start";
}

void GLTest::TearDown() {
  session().reset();
  // Closing the display unloads the GL driver: keep it for the leak checker.
  sanitizerbuild::pinLoadedLibraries();
  mayahost::releaseLegacyContexts();
  stopServer();
  if (hadDisplay_)
    setenv("DISPLAY", savedDisplay_.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

bool GLTest::startServer() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  server_ = fork();
  if (server_ < 0) return false;
  if (server_ == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "128x128x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process; the closed pipe then tells the parent.
    _exit(127);
  }
  // Without this close the parent would itself keep the pipe open, and a server that dies would
  // show as a timeout instead of end of file.
  close(fds[1]);
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  // The 5 seconds apply to each byte, not to the whole number. "99" and a newline give ":99"; a
  // timeout or end of file before any digit leaves number empty, which counts as failure.
  while (poll(&wait, 1, 5000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    stopServer();
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

// May be called again or without a server. The guard matters: kill with pid 0 or -1 would signal a
// whole group of processes, so server_ returns to -1 once waitpid has reaped the child.
void GLTest::stopServer() {
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  int status = 0;
  waitpid(server_, &status, 0);
  server_ = -1;
}

void GLTest::dropDisplay() {
  sanitizerbuild::pinLoadedLibraries();
  mayahost::releaseLegacyContexts();
  unsetenv("DISPLAY");
}

bool GLTest::registerType(const char* typeName) {
  return registerNodeTypeFromTable(typeName, GL_HOST_PLUGIN, false);
}

std::string GLTest::mel(const std::string& source) {
  mayahost::MelResult result = session().runMel(source);
  EXPECT_TRUE(result.ok) << source << ": " << result.error;
  return result.value.isVoid() ? std::string() : result.value.asString();
}

std::vector<std::string> GLTest::errors() const {
  std::vector<std::string> out;
  for (const auto& e : session().log())
    if (e.kind == mayahost::LogKind::Error) out.push_back(e.text);
  return out;
}

// With extent 10 the point (0, 0, -10) has viewY 5 and lands at 0.75 of the view's height: things
// farther back appear higher.
ViewPoint projectToView(double extent, double x, double y, double z) {
  const double turn = 30.0 * 3.14159265358979323846 / 180.0;
  const double viewY = y * std::cos(turn) - z * std::sin(turn);
  const double size = mayahost::kLegacyViewSize;
  return ViewPoint{(x / extent + 1.0) * 0.5 * size, (viewY / extent + 1.0) * 0.5 * size};
}

std::vector<ViewSegment> viewSegments(double extent, const std::vector<float>& vertices,
                                      const std::vector<std::uint32_t>& indices,
                                      const std::function<std::array<double, 3>(double, double, double)>& place) {
  std::vector<ViewPoint> points;
  for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
    const std::array<double, 3> p = place(vertices[i], vertices[i + 1], vertices[i + 2]);
    points.push_back(projectToView(extent, p[0], p[1], p[2]));
  }
  std::vector<ViewSegment> segments;
  for (size_t i = 0; i + 1 < indices.size(); i += 2) segments.push_back({points.at(indices[i]), points.at(indices[i + 1])});
  return segments;
}

namespace {

double distanceToSegment(ViewPoint p, const ViewSegment& s) {
  const double dx = s[1].x - s[0].x, dy = s[1].y - s[0].y;
  const double length2 = dx * dx + dy * dy;
  // Clamping keeps the nearest point on the segment: from (13, 4) to the segment (0, 0)-(10, 0), t
  // is 1.3, cut to 1, and the distance is 5. A segment of no length is treated as its start point.
  double t = length2 > 0.0 ? ((p.x - s[0].x) * dx + (p.y - s[0].y) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = s[0].x + t * dx - p.x, ey = s[0].y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// Pixels outside the view count as dark, so litNear may search past the edges. Alpha is ignored.
bool lit(const mayahost::LegacyDraw& draw, int column, int row) {
  if (column < 0 || row < 0 || column >= draw.width || row >= draw.height) return false;
  const unsigned char* p = draw.rgba.data() + 4 * (static_cast<size_t>(row) * draw.width + column);
  return p[0] || p[1] || p[2];
}

}  // namespace

double shareOfLitPixelsNear(const mayahost::LegacyDraw& draw, const std::vector<ViewSegment>& segments,
                            double tolerance) {
  int litCount = 0, near = 0;
  for (int row = 0; row < draw.height; ++row)
    for (int column = 0; column < draw.width; ++column) {
      if (!lit(draw, column, row)) continue;
      ++litCount;
      const ViewPoint centre{column + 0.5, row + 0.5};
      for (const ViewSegment& s : segments)
        if (distanceToSegment(centre, s) <= tolerance) {
          ++near;
          break;
        }
    }
  return litCount == 0 ? 1.0 : static_cast<double>(near) / litCount;
}

double shareOfSegmentsDrawn(const mayahost::LegacyDraw& draw, const std::vector<ViewSegment>& segments,
                            double tolerance) {
  int samples = 0, drawn = 0;
  for (const ViewSegment& s : segments) {
    const double length = std::hypot(s[1].x - s[0].x, s[1].y - s[0].y);
    // A length of 10.6 gives 10 steps and 11 samples, both ends included; at least one step keeps
    // the division below defined.
    const int steps = std::max(1, static_cast<int>(length));
    for (int i = 0; i <= steps; ++i) {
      const ViewPoint p{s[0].x + (s[1].x - s[0].x) * i / steps, s[0].y + (s[1].y - s[0].y) * i / steps};
      if (p.x < 1 || p.y < 1 || p.x > draw.width - 1 || p.y > draw.height - 1) continue;
      ++samples;
      if (litNear(draw, p, tolerance)) ++drawn;
    }
  }
  return samples == 0 ? 0.0 : static_cast<double>(drawn) / samples;
}

bool litNear(const mayahost::LegacyDraw& draw, ViewPoint point, double radius) {
  const int r = static_cast<int>(std::ceil(radius));
  for (int row = static_cast<int>(point.y) - r; row <= static_cast<int>(point.y) + r; ++row)
    for (int column = static_cast<int>(point.x) - r; column <= static_cast<int>(point.x) + r; ++column) {
      if (!lit(draw, column, row)) continue;
      // 0.71 is about half a pixel's diagonal, so a pixel whose square may still touch the circle
      // counts too. For point (10, 10) and radius 1, column 11 of row 10 is 1.58 away and counts;
      // column 11 of row 11, at 2.12, does not.
      if (std::hypot(column + 0.5 - point.x, row + 0.5 - point.y) <= radius + 0.71) return true;
    }
  return false;
}
