// A stress test of the threads: the main thread edits the scene through the
// host (transforms, attributes, new and deleted lights, render settings)
// and serves its queue as the host's timer does, while the render thread
// updates the context over and over. Built with ThreadSanitizer it shows
// the races; in every build it shows lost edits: each probe records, when
// it is refreshed, the edit count that its node carries, and at the end
// every probe must have seen the last edit made to it.
#include <atomic>
#include <random>
#include <string>
#include <vector>

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MItDag.h>

#include <TolvanePelorin/qel_testing.h>

#include "ContextFixture.h"
#include "context/MarloxLight.h"
#include "context/NodeAttributeReaders.h"
#include "shell/MarloxThread.h"

using Galvor::MarloxThread;

namespace {

constexpr int kProbes = 8;
constexpr int kLights = 8;
constexpr int kEdits = 2000;

// Records the "edits" count of its node at each refresh.
class CountingProbe : public MarloxNode {
 public:
  CountingProbe(MarloxContext* context, const MDagPath& path) : MarloxNode(context, path) {}
  void refresh() override {
    seen = getNodeInt(node(), "edits", -1);
    MarloxObject::refresh();
  }
  int seen = -1;
};

std::string numbered(const char* prefix, int i) { return prefix + std::to_string(i); }

}  // namespace

using ContextStressTest = ContextTest;

TEST_F(ContextStressTest, EditsWhileTheRenderThreadUpdatesAreNeitherRacedNorLost) {
  for (int i = 0; i < kProbes; ++i)
    mel("createNode transform -n " + numbered("pt", i) + "; createNode locator -n " + numbered("probe", i) + " -p " +
        numbered("pt", i) + "; addAttr -ln edits -at long " + numbered("probe", i));
  for (int i = 0; i < kLights; ++i)
    mel("createNode transform -n " + numbered("lt", i) + "; createNode pointLight -n " + numbered("light", i) +
        " -p " + numbered("lt", i));
  mel("setAttr TolvanePelorinGlobals.toneMappingType 1");
  build();
  std::vector<CountingProbe*> probes;
  for (int i = 0; i < kProbes; ++i) {
    auto probe = std::make_unique<CountingProbe>(context.get(), path(numbered("probe", i)));
    probes.push_back(probe.get());
    ASSERT_TRUE(context->registerObject(std::move(probe)));
  }
  ASSERT_TRUE(update());

  // The render thread updates as an IPR's render step does.
  MarloxThread::setUseThread(true);
  std::atomic<bool> stop{false}, stepEnded{false}, failed{false};
  std::atomic<int> updates{0};
  MarloxThread::postToRenderThread([&] {
    try {
      if (context->updateScene(true, [] { return false; })) ++updates;
    } catch (...) {
      failed = true;
    }
    if (!stop) return true;
    stepEnded = true;
    return false;
  });

  std::mt19937 random(20261226);
  std::vector<int> edits(kProbes, 0);
  int created = 0;
  std::vector<std::string> extraLights;
  for (int n = 0; n < kEdits; ++n) {
    const int i = static_cast<int>(random() % kProbes);
    const int j = static_cast<int>(random() % kLights);
    switch (random() % 7) {
      case 0:
      case 1:
        mel("setAttr " + numbered("probe", i) + ".edits " + std::to_string(++edits[i]));
        break;
      case 2:
        mel("setAttr " + numbered("pt", i) + ".translateX " + std::to_string(n) + "; setAttr " +
            numbered("probe", i) + ".edits " + std::to_string(++edits[i]));
        break;
      case 3:
        mel("setAttr " + numbered("lt", j) + ".translateY " + std::to_string(n % 13) + "; setAttr " +
            numbered("light", j) + ".intensity " + std::to_string(n % 5));
        break;
      case 4:
        if (extraLights.size() < 6 || random() % 2 == 0) {
          const std::string name = numbered("extra", created++);
          mel("createNode transform -n " + name + "T; createNode spotLight -n " + name + " -p " + name + "T");
          extraLights.push_back(name);
        } else {
          const size_t k = random() % extraLights.size();
          mel("delete " + extraLights[k] + "T");
          extraLights.erase(extraLights.begin() + static_cast<std::ptrdiff_t>(k));
        }
        break;
      case 5:
        mel("setAttr TolvanePelorinGlobals.samples " + std::to_string(1 + n % 9));
        break;
      default:
        mel("setAttr TolvanePelorinGlobals.toneMappingLinearScale " + std::to_string(1 + n % 4));
        break;
    }
    // What the host's timer does between the user's edits.
    if (n % 3 == 0) MarloxThread::runMainThreadQueue();
  }
  stop = true;
  while (!stepEnded) MarloxThread::runMainThreadQueue();
  MarloxThread::setUseThread(false);
  EXPECT_FALSE(failed);
  EXPECT_GT(updates.load(), 0);

  update();
  EXPECT_FALSE(context->needsUpdate());
  for (int i = 0; i < kProbes; ++i) EXPECT_EQ(probes[static_cast<size_t>(i)]->seen, edits[static_cast<size_t>(i)]) << i;
  // Every light of the scene has its object, translated after its last edit.
  size_t lights = 0;
  for (MItDag it(MItDag::kDepthFirst, MFn::kLight); !it.isDone(); it.next()) {
    MDagPath p;
    it.getPath(p);
    MarloxObject* object = context->findObjectByPath(p);
    ASSERT_NE(object, nullptr) << p.fullPathName().asChar();
    EXPECT_EQ(object->storedStateHash(), object->stateHash()) << p.fullPathName().asChar();
    ++lights;
  }
  EXPECT_EQ(lights, static_cast<size_t>(kLights) + extraLights.size());
  EXPECT_EQ(context->objectCount(), lights + kProbes);
  // The render settings are the last ones set.
  qeltest::Object renderer;
  ASSERT_TRUE(qeltest::object(context->contextHandle(), &renderer));
  EXPECT_EQ(static_cast<int>(renderer.params["aasamples"].u), std::stoi(mel("getAttr TolvanePelorinGlobals.samples")));
  EXPECT_FLOAT_EQ(renderer.params["tonemapping.linear.scale"].f.at(0),
                  std::stof(mel("getAttr TolvanePelorinGlobals.toneMappingLinearScale")));
}
