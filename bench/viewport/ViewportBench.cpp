// The path-traced viewport of one model panel (a sphere in front of the
// camera, the render thread running, the override drawing the panel through
// the host's Viewport 2.0 frame loop).
//
// CacheHitAgainstPass, 256 x 256, playback with the frame cache: in each
// iteration one frame of a new scene state (one pass on the main thread,
// read back and uploaded) and one redraw of a cached state (the texture
// upload only), through the viewport renderer's cache path. Goal:
// hit_over_pass, the redraw's time over the pass's, at most 0.05. The
// counter panel_hit_over_pass also counts the host's software blit of the
// whole panel frame.
//
// CameraChangeToFrame, 128 x 128: from a camera move to the first panel
// frame whose image differs from the resting one, the accumulation of the
// previous position complete (untimed) before each move. The time is the
// benchmark's; frames_drawn counts the frames in between.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MShaderManager.h>
#include <maya/MViewport2Renderer.h>
#include <mayahost/ModelPanels.h>
#include <mayahost/Session.h>
#include <mayahost/Ui.h>

#include "BenchHost.h"
#include "render/MarloxOverride.h"
#include "render/MarloxViewport.h"
#include "render/MarloxViewportManager.h"
#include "shell/MarloxThread.h"

namespace {

constexpr const char* kPanel = "modelPanel4";

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The interactive session with the override registered and a panel on it.
struct ViewportSession {
  explicit ViewportSession(int size) {
    mayahost::Session::current().setMode(MGlobal::kInteractive);
    Galvor::MarloxThread::setUseThread(true);
    registerRenderOverride(getRenderOverride());
    MHWRender::MRenderer::theRenderer()->getShaderManager()->addShaderPath(VIEWPORT_SHADERS_DIR);
    MGlobal::executeCommand("polySphere -r 10 -n ball;");
    MGlobal::executeCommand("setAttr TolvanePelorinGlobals.completionCriteriaType 0;");
    MGlobal::executeCommand("setAttr TolvanePelorinGlobals.completionCriteriaIterations 4;");
    mayahost::addModelPanel(kPanel);
    mayahost::setPanelSize(kPanel, size, size);
    mayahost::setPanelRenderOverride(kPanel, kRenderOverrideName);
  }
  ~ViewportSession() {
    MarloxViewportManager::instance().clear();
    deleteRenderOverride();
  }
  MarloxViewport* viewport() const { return MarloxViewportManager::instance().find(kPanel); }
  // Draws until the accumulation is complete and the step rests.
  void drawUntilRested() {
    for (int i = 0; i < 20000; ++i) {
      mayahost::drawPanel(kPanel);
      mayahost::Session::current().processEvents();
      MarloxViewport* v = viewport();
      if (v && v->context().passCount() >= 4 && !v->context().needsUpdate() && !v->context().needsClearBuffers())
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The last pass's pixels reach the panel.
    mayahost::drawPanel(kPanel);
    mayahost::drawPanel(kPanel);
  }
};

void CacheHitAgainstPass(benchmark::State& state) {
  BenchHost host;
  ViewportSession session(256);
  session.drawUntilRested();
  mayahost::setPlaying(true);
  mayahost::drawPanel(kPanel);  // stops the step: playback with the cache
  MarloxViewport* v = session.viewport();
  double pass = 0, hit = 0, panelHit = 0;
  for (auto _ : state) {
    v->clearFrameCache();
    const auto t0 = Clock::now();
    v->renderCachedFrame(256, 256);  // a new state: one pass
    const auto t1 = Clock::now();
    v->renderCachedFrame(256, 256);  // cached: the upload only
    const auto t2 = Clock::now();
    mayahost::drawPanel(kPanel);  // the whole panel frame, cached
    const auto t3 = Clock::now();
    pass += seconds(t0, t1);
    hit += seconds(t1, t2);
    panelHit += seconds(t2, t3);
  }
  mayahost::setPlaying(false);
  state.counters["pass_ms"] = benchmark::Counter(pass * 1000 / double(state.iterations()));
  state.counters["hit_ms"] = benchmark::Counter(hit * 1000 / double(state.iterations()));
  state.counters["hit_over_pass"] = benchmark::Counter(pass > 0 ? hit / pass : 0);
  state.counters["panel_hit_over_pass"] = benchmark::Counter(pass > 0 ? panelHit / pass : 0);
}
BENCHMARK(CacheHitAgainstPass)->Unit(benchmark::kMillisecond)->Iterations(20);

void CameraChangeToFrame(benchmark::State& state) {
  BenchHost host;
  ViewportSession session(128);
  session.drawUntilRested();
  int frames = 0;
  int position = 0;
  for (auto _ : state) {
    state.PauseTiming();
    session.drawUntilRested();
    const std::vector<float> resting = mayahost::panelImage(kPanel);
    position = 1 - position;
    state.ResumeTiming();
    MGlobal::executeCommand(MString("setAttr persp.translateX ") + (position ? "2" : "0"));
    for (;;) {
      ++frames;
      const mayahost::PanelFrame f = mayahost::drawPanel(kPanel);
      if (f.pixels != resting) break;
      std::this_thread::yield();
    }
  }
  state.counters["frames_drawn"] = benchmark::Counter(double(frames) / double(state.iterations()));
}
BENCHMARK(CameraChangeToFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
