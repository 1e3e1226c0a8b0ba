// The translation of a shading network of 1,000 utility nodes against one
// of 100, in one run. The cost must grow with the nodes and no faster: the
// goal is at most 12 times the small network's time for the large one, with
// each node translated once.
//
// The network feeds one lambert: half its nodes are a chain of
// multiplyDivide nodes (each multiplying what comes before it), half a fan
// of blendColors nodes joined by one plusMinusAverage; a checker feeds the
// head of the chain and every blendColors, so that every node builds a
// renderer node instead of folding to a constant.
//
// BM_TranslateNetwork/<nodes> times one translation of the lambert (forced
// past the cache). Counters: nodes, the renderer nodes one translation
// makes (a node translated more than once would show here) and, in the
// second run, ratio_to_100: its time per translation over the first run's.

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <maya/MObject.h>
#include <mayahost/Session.h>

#include <TolvanePelorin/qel_testing.h>

#include "BenchHost.h"
#include "context/MarloxContext.h"
#include "context/Scope.h"
#include "shell/MayaUtils.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

// Seconds per translation of the 100-node run, for the ratio of the next.
double smallNetworkSeconds = 0.0;

// The chain and the fan of the header, about nodes utility nodes in all.
void makeNetwork(int nodes) {
  const int chain = nodes / 2, fan = nodes - chain - 1;
  std::string script = "createNode checker -n tex; createNode lambert -n l;";
  for (int i = 0; i < chain; ++i) {
    const std::string md = "md" + std::to_string(i);
    script += "createNode multiplyDivide -n " + md + "; setAttr " + md + ".input2 0.99 0.98 0.97;";
    script += "connectAttr " + (i == 0 ? std::string("tex.outColor") : "md" + std::to_string(i - 1) + ".output") +
              " " + md + ".input1;";
  }
  script += "createNode plusMinusAverage -n join; setAttr join.operation 3;";
  for (int j = 0; j < fan; ++j) {
    const std::string b = "b" + std::to_string(j);
    script += "createNode blendColors -n " + b + "; setAttr " + b + ".blender " + std::to_string(0.1 + 0.8 * j / fan) +
              "; connectAttr tex.outColor " + b + ".color1; connectAttr " + b + ".output join.input3D[" +
              std::to_string(j) + "];";
  }
  script += "connectAttr join.output3D l.color; connectAttr md" + std::to_string(chain - 1) + ".outputX l.diffuse;";
  session().runMel(script);
}

void BM_TranslateNetwork(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  BenchHost host(BenchHost::Settings::kNone);
  makeNetwork(nodes);
  MarloxContext context;
  if (!context.initialize()) {
    state.SkipWithError("no render context");
    return;
  }
  Galvor::Scope scope = context.scope();
  const MObject lambert = getNodeByName("l");
  const std::size_t createdBefore = qeltest::callCount("qelMaterialSystemCreateNode");
  if (!scope.getShader(lambert, true).isValid()) {
    state.SkipWithError("no shader");
    return;
  }
  const std::size_t perTranslation = qeltest::callCount("qelMaterialSystemCreateNode") - createdBefore;
  qeltest::clearCallLog();
  // Only the translation is timed: the graph it replaces is released
  // afterwards (the renderer stand-in scans its whole registry for every
  // object it deletes, which says nothing of the translation).
  const std::string key = getNodeUUID(lambert);
  double total = 0.0;
  for (auto _ : state) {
    mxo::Shader previous = scope.lookupShader(key);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(scope.getShader(lambert, true).getHandle());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    previous = mxo::Shader();
  }
  const double seconds = total / static_cast<double>(state.iterations());
  state.counters["nodes"] = nodes;
  state.counters["renderer_nodes"] = static_cast<double>(perTranslation);
  if (nodes <= 100) {
    smallNetworkSeconds = seconds;
  } else if (smallNetworkSeconds > 0) {
    state.counters["ratio_to_100"] = seconds / smallNetworkSeconds;
  }
  scope.reset();
  context.cleanScene();
}

BENCHMARK(BM_TranslateNetwork)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
