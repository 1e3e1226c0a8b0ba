#pragma once
// The common ground of the swatch tests: a fresh interactive host session
// with the render thread, the plug-in's node types registered with the
// swatch renderer's classification, the swatch renderer registered, a
// shader cache of the test's own, and the shared swatch context started
// afresh. Swatches are a few dozen pixels and a few passes.

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mayahost/Swatches.h>

class SwatchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs MEL that must succeed; returns its result as text.
  std::string mel(const std::string& source);
  // Registers one of the plug-in's node types with the swatch renderer's
  // classification, once.
  void registerType(const std::string& type);
  // A node of a registered type; its name.
  std::string create(const std::string& type, const std::string& name);

  // Requests a swatch that must be accepted; its id.
  int request(const std::string& node, int resolution);
  // The swatch loop with the plug-in's main-thread work served, until
  // done() or the seconds pass; whether done() came true.
  bool runUntil(const std::function<bool()>& done, double seconds = 30.0);
  // Until no swatch is pending.
  bool runAll(double seconds = 30.0) { return runUntil([] { return mayahost::pendingSwatches().empty(); }, seconds); }
  // A finished swatch's image (fails the test when it has none).
  mayahost::SwatchImage image(int id);

  // Passes rendered by the renderer since the test began.
  std::size_t passes() const;

  // The Script Editor's error lines since the test began.
  std::vector<std::string> errors() const;

  std::filesystem::path scratch;
  std::filesystem::path icons() const;
  std::set<std::string> registered_;  // the fake module's icons folder
};

// The pixel at (x, y), y from the bottom, as red, green, blue, alpha bytes.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};
Rgba pixelAt(const mayahost::SwatchImage& image, unsigned int x, unsigned int y);
// The mean colour of all its pixels, 0 to 255 each.
Rgba meanColour(const mayahost::SwatchImage& image);
// Writes an RGBA image file of one colour, width x height, its top row red
// when marked (to see flips).
void writeImageFile(const std::filesystem::path& path, int width, int height, Rgba colour, bool redTopRow = false);
