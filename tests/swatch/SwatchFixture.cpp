/*
 * Sets up and drives swatches for the tests in one process. A test creates a node through MEL,
 * requests a swatch by node name and then turns the loop in runUntil, which plays the host's idle
 * loop: it iterates the swatches, handles events and runs the work queued for the main thread. The
 * render thread, the swatch context and the plug-in state are shared by the whole process, so
 * SetUp and TearDown put them back in a fixed order. The free functions read and write small
 * images for comparison.
 */
#include "SwatchFixture.h"

#include <chrono>
#include <memory>
#include <thread>

#include <maya/MGlobal.h>
#include <maya/MSwatchRenderRegister.h>
#include <mayahost/Session.h>

#include <OpenImageIO/imageio.h>

#include <TolvanePelorin/qel_testing.h>

#include "NodeTypeFromTable.h"
#include "PluginTestState.h"
#include "ScratchFolder.h"
#include "render/MarloxMaterialSwatchRender.h"
#include "render/SwatchRenderContext.h"
#include "shell/MarloxThread.h"
#include "shell/Registrations.h"
#include "shell/os/Environment.h"

namespace fs = std::filesystem;

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

// The node types the tests make swatches of.
const char* const kTypes[] = {"QELMaterial", "QELBlendMaterial", "QELShadowCatcherMaterial", "QELChecker",
                              "QELIBL",      "QELSky",           "QELIES"};

}  // namespace

void SwatchTest::SetUp() {
  // The context goes before the plug-in state here as in TearDown, so that it is released while
  // the state it was built on still stands.
  resetSwatchRenderContext();
  resetPluginTestState();
  scratch = makeScratchFolder("swatch-test-");
  ASSERT_FALSE(scratch.empty());
  // A shader cache of the test's own: empty, unless a test fills it.
  os::setEnv("XDG_DATA_HOME", (scratch / "data").string());
  session().setMode(MGlobal::kInteractive);
  Galvor::MarloxThread::setUseThread(true);
  for (const char* type : kTypes) registerType(type);
  ASSERT_TRUE(MSwatchRenderRegister::registerSwatchRender(kSwatchRendererName, &MarloxMaterialSwatchRender::creator));
}

void SwatchTest::TearDown() {
  // The renderers go first (their items see the cancel), then the render
  // thread, then the shared scene, while the renderer stand-in is as it was.
  for (int id : mayahost::pendingSwatches()) mayahost::discardSwatch(id);
  Galvor::MarloxThread::setUseThread(false);
  resetSwatchRenderContext();
  clearPluginTestState();
  std::error_code ec;
  // TearDown runs even when SetUp stopped early, and scratch is then empty. The error code keeps a
  // failed removal from throwing.
  if (!scratch.empty()) fs::remove_all(scratch, ec);
}

// A command without a result gives an empty string. A failing one is recorded, and the test goes
// on.
std::string SwatchTest::mel(const std::string& source) {
  mayahost::MelResult result = session().runMel(source);
  EXPECT_TRUE(result.ok) << source << ": " << result.error;
  return result.value.isVoid() ? std::string() : result.value.asString();
}

void SwatchTest::registerType(const std::string& type) {
  // The name is noted before the registration is tried, so a type that failed is not tried again.
  // The set belongs to the fixture object, so each test begins with an empty one.
  if (!registered_.insert(type).second) return;
  EXPECT_TRUE(registerNodeTypeFromTable(type.c_str(), SWATCH_HOST_PLUGIN, false, true)) << type;
}

std::string SwatchTest::create(const std::string& type, const std::string& name) {
  return mel("createNode " + type + " -n " + name + ";");
}

int SwatchTest::request(const std::string& node, int resolution) {
  std::string error;
  const int id = mayahost::requestSwatch(node, resolution, &error);
  EXPECT_GT(id, 0) << node << ": " << error;
  return id;
}

// The condition is checked after each iteration and before the deadline, so at least one iteration
// runs even with 0 seconds, and success on the last turn still counts. Events and queued work are
// served between iterations because a swatch may be waiting for them; the short sleep leaves time
// to the render thread.
bool SwatchTest::runUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    mayahost::iterateSwatches();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    session().processEvents();
    Galvor::MarloxThread::runMainThreadQueue();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

mayahost::SwatchImage SwatchTest::image(int id) {
  mayahost::SwatchImage out;
  EXPECT_TRUE(mayahost::swatchImage(id, &out)) << "swatch " << id << " has no image";
  return out;
}

std::size_t SwatchTest::passes() const { return qeltest::callCount("qelContextRender"); }

std::vector<std::string> SwatchTest::errors() const {
  std::vector<std::string> out;
  for (const auto& e : session().log())
    if (e.kind == mayahost::LogKind::Error) out.push_back(e.text);
  return out;
}

fs::path SwatchTest::icons() const { return fs::path(SWATCH_FAKE_ROOT) / "icons"; }

// Pixels lie row by row with four bytes each in blue, green, red, alpha order. In an image 12
// wide, (6, 2) begins at byte (2 * 12 + 6) * 4 = 120. A position outside the image gives all
// zeros, alpha included.
Rgba pixelAt(const mayahost::SwatchImage& image, unsigned int x, unsigned int y) {
  Rgba out;
  if (x >= image.width || y >= image.height) return out;
  const unsigned char* p = &image.bgra[(static_cast<std::size_t>(y) * image.width + x) * 4];
  out.b = p[0];
  out.g = p[1];
  out.r = p[2];
  out.a = p[3];
  return out;
}

Rgba meanColour(const mayahost::SwatchImage& image) {
  double sum[4] = {0, 0, 0, 0};
  const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
  for (std::size_t i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c) sum[c] += image.bgra[i * 4 + c];
  // Guards the division for an image without pixels. The sums are in stored order, so red is
  // sum[2], and each mean is cut to a whole number: 254.9 becomes 254.
  if (n == 0) return {};
  return {static_cast<int>(sum[2] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[0] / n),
          static_cast<int>(sum[3] / n)};
}

// Rows are written from the top in red, green, blue, alpha order, unlike the swatches read above.
// The marked row is opaque red whatever the colour. The file format follows from the path's
// extension, and a failed ASSERT leaves only this function, not the test.
void writeImageFile(const fs::path& path, int width, int height, Rgba colour, bool redTopRow) {
  std::vector<unsigned char> rows(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rows[(static_cast<std::size_t>(y) * width + x) * 4];
      const bool red = redTopRow && y == 0;
      p[0] = static_cast<unsigned char>(red ? 255 : colour.r);
      p[1] = static_cast<unsigned char>(red ? 0 : colour.g);
      p[2] = static_cast<unsigned char>(red ? 0 : colour.b);
      p[3] = static_cast<unsigned char>(red ? 255 : colour.a);
    }
  }
  std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path.string());
  ASSERT_TRUE(out && out->open(path.string(), OIIO::ImageSpec(width, height, 4, OIIO::TypeDesc::UINT8)));
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, rows.data()));
  out->close();
}
