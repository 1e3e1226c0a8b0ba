#pragma once
// An interactive host session with an X server of the test's own: SetUp
// starts Xvfb on a free display and points DISPLAY at it (the test fails,
// saying so, when Xvfb is not installed: tools/setup installs it), TearDown
// closes the host's contexts and stops the server. And the checks of where
// a legacy draw lands in the view.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mayahost/LegacyDraw.h>

#include <sys/types.h>

class GLTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers the node type as initializePlugin does; false (with a
  // failure) when it cannot.
  bool registerType(const char* typeName);
  std::string mel(const std::string& source);
  std::vector<std::string> errors() const;
  // Points DISPLAY nowhere, as in a batch session.
  void dropDisplay();

 private:
  bool startServer();
  void stopServer();

  pid_t server_ = -1;
  std::string savedDisplay_;
  bool hadDisplay_ = false;
};

// A point of the view in pixels, x to the right and y up from the bottom
// row (as the draw's rows are stored).
struct ViewPoint {
  double x = 0.0;
  double y = 0.0;
};
using ViewSegment = std::array<ViewPoint, 2>;

// Where the host's legacy test view puts a point of the locator's space:
// an orthographic view of [-extent, extent] on both axes (extent: the
// largest coordinate of the locator's bounding box), turned 30 degrees
// about x to look from slightly above.
ViewPoint projectToView(double extent, double x, double y, double z);

// A line list (three floats a vertex, index pairs), each vertex moved by
// place (locator space to locator space) and projected.
std::vector<ViewSegment> viewSegments(double extent, const std::vector<float>& vertices,
                                      const std::vector<std::uint32_t>& indices,
                                      const std::function<std::array<double, 3>(double, double, double)>& place);

// The share of the draw's lit pixels whose centre lies within tolerance
// pixels of one of the segments (1 when nothing is lit).
double shareOfLitPixelsNear(const mayahost::LegacyDraw& draw, const std::vector<ViewSegment>& segments,
                            double tolerance);
// The share of points along the segments, one a pixel, with a lit pixel
// within tolerance pixels (those outside the view left out).
double shareOfSegmentsDrawn(const mayahost::LegacyDraw& draw, const std::vector<ViewSegment>& segments,
                            double tolerance);
// Whether a pixel within radius pixels of the point is lit.
bool litNear(const mayahost::LegacyDraw& draw, ViewPoint point, double radius);
