// The scene update: which edits reach which objects, the order of
// refreshes, updates that are paused, cancelled or fail, the default
// light, the render settings (tone mapping without a restart, the ground),
// deletion, display and render layers, and the threads: edits kept while an
// update runs elsewhere, a lock held elsewhere lent or waited for.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>
#include <mayahost/Session.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "ContextFixture.h"
#include "context/MarloxDisplayLayer.h"
#include "context/MarloxLight.h"
#include "context/MarloxMesh.h"
#include "shell/MarloxThread.h"
#include "wrapper/MarloxException.h"

using Galvor::MarloxThread;

namespace {

// This is the node's own name without its path, so the tests give their nodes distinct short
// names.
std::string nameOf(const MarloxObject& object) { return MFnDependencyNode(object.node()).name().asChar(); }

// Keeps the order of the list, so a comparison also checks the order in which the objects were
// queued.
std::vector<std::string> names(const std::vector<std::shared_ptr<MarloxObject>>& objects) {
  std::vector<std::string> out;
  for (const auto& o : objects) out.push_back(nameOf(*o));
  return out;
}

// A null object, or one that is not a DAG node, counts as not attached.
bool attached(MarloxObject* object) {
  auto* dag = dynamic_cast<MarloxNode*>(object);
  return dag && dag->isAttached();
}

// A DAG object that records its refreshes and may throw or make host nodes.
class Probe : public MarloxNode {
 public:
  enum class Action { None, Throw, TemporaryNode };
  // The log is borrowed and may be null. When given, it has to outlive the last refresh of the
  // probe.
  Probe(MarloxContext* context, const MDagPath& path, std::vector<std::string>* log, Action action = Action::None)
      : MarloxNode(context, path), log_(log), action_(action) {}
  // The name is logged before the action, so a refresh that throws would still be recorded. The
  // base refresh comes last and is skipped by a throw, which leaves the probe without a completed
  // refresh.
  void refresh() override {
    if (log_) log_->push_back(nameOf(*this));
    if (action_ == Action::Throw) throw MarloxException(QEL_ERROR_INTERNAL_ERROR, "probe");
    // As a tessellation does: a node made and deleted on the main thread.
    if (action_ == Action::TemporaryNode) MGlobal::executeCommand("createNode transform -n temporary; delete temporary");
    MarloxObject::refresh();
  }

 private:
  std::vector<std::string>* log_;
  Action action_;
};

}  // namespace

using ContextUpdateTest = ContextTest;

// The queue is kept in the order of marking and worked off from its end. Marking an object that is
// already queued does not move it.
TEST_F(ContextUpdateTest, TheLastMarkedIsRefreshedFirstOnceAndErasedObjectsAreSkipped) {
  mel("createNode locator -n a; createNode locator -n b; createNode locator -n c; createNode locator -n d");
  build();
  std::vector<std::string> log;
  for (const char* name : {"a", "b", "c", "d"})
    ASSERT_TRUE(context->registerObject(std::make_unique<Probe>(context.get(), path(name), &log)));
  ASSERT_TRUE(update());
  // No object was marked by hand here: registering a, b, c and d queued them in that order, and
  // the update took them from the back.
  EXPECT_EQ(log, (std::vector<std::string>{"d", "c", "b", "a"}));

  log.clear();
  // The second mark of "a" changes nothing, so the queue reads a, b, c, d. With d deleted before
  // the update, the refreshes are c, b, a.
  for (const char* name : {"a", "b", "c", "a", "d"}) context->markDirty(objectOf(name));
  EXPECT_EQ(names(context->dirtyObjectList()), (std::vector<std::string>{"a", "b", "c", "d"}));
  // d's transform goes: d leaves the map while queued.
  mel("delete " + std::string(MFnDependencyNode(path("d").transform()).name().asChar()));
  ASSERT_TRUE(update());
  EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));
  // Of the four registered probes only d is gone: being skipped in the queue also means being
  // dropped from the context.
  EXPECT_EQ(context->objectCount(), 3u);
}

// Each edit is followed by a look at the queue and then by an update that empties it, so a case
// sees only what its own edit marked.
TEST_F(ContextUpdateTest, EditsReachTheObjectsTheyConcern) {
  mel("createNode transform -n top; createNode transform -n mid -p top; createNode pointLight -n lamp -p mid;"
      "createNode transform -n side; createNode spotLight -n spot -p side; createNode transform -n mt;"
      "createNode mesh -n m -p mt; createNode network -n driver; addAttr -ln x -at double driver");
  build();
  ASSERT_TRUE(update());
  struct Case {
    const char* edit;
    std::vector<std::string> dirty;
  };
  // The order of the cases matters: "extra" is added before it is deleted, and driver.x is set
  // while it is connected to spot.intensity. The driver has no entry of its own in the expected
  // lists; only the light that it feeds is queued.
  const Case cases[] = {
      {"setAttr lamp.intensity 2", {"lamp"}},
      {"setAttr top.translateX 1", {"lamp"}},  // down the hierarchy
      {"setAttr mid.rotateY 5", {"lamp"}},
      {"setAttr side.scaleX 2", {"spot"}},
      {"addAttr -ln extra -at double lamp", {"lamp"}},
      {"deleteAttr lamp.extra", {"lamp"}},
      {"connectAttr driver.x spot.intensity", {"spot"}},
      {"setAttr driver.x 4", {"spot"}},  // upstream of a connection
      {"disconnectAttr driver.x spot.intensity", {"spot"}},
      {"setAttr m.castsShadows 0", {"m"}},
      {"setAttr mt.translateZ 3", {"m"}},
  };
  for (const Case& c : cases) {
    mel(c.edit);
    // Compared before the update, because the update empties the queue.
    EXPECT_EQ(names(context->dirtyObjectList()), c.dirty) << c.edit;
    ASSERT_TRUE(update()) << c.edit;
    EXPECT_TRUE(context->dirtyObjectList().empty()) << c.edit;
  }
  // A mesh tells a change of its own node from a change of its transform. Both queue the object,
  // but only the first marks the geometry as dirty.
  auto* mesh = dynamic_cast<MarloxMesh*>(objectOf("m"));
  ASSERT_NE(mesh, nullptr);
  mel("setAttr m.primaryVisibility 0");
  EXPECT_TRUE(mesh->isMeshDirty());  // the node itself changed
  ASSERT_TRUE(update());
  mel("setAttr mt.translateX 2");
  EXPECT_FALSE(mesh->isMeshDirty());  // moved only
  ASSERT_TRUE(update());

  // The plug-in's own "mxuuid" is no reason to translate again.
  mel("addAttr -ln mxuuid -dt \"string\" lamp");
  // Adding an attribute queues the light, as the "extra" case shows, so this update empties the
  // queue before the callback is called directly.
  ASSERT_TRUE(update());
  MObject lamp = node("lamp");
  MPlug mxuuid = MFnDependencyNode(lamp).findPlug("mxuuid", true);
  MPlug intensity = MFnDependencyNode(lamp).findPlug("intensity", true);
  // The callback is called by hand with two plugs of the same node. The first leaves the queue
  // empty; the second shows that the same call does queue the light for an ordinary attribute.
  objectOf("lamp")->onPlugDirty(lamp, mxuuid);
  EXPECT_TRUE(context->dirtyObjectList().empty());
  objectOf("lamp")->onPlugDirty(lamp, intensity);
  EXPECT_EQ(names(context->dirtyObjectList()), (std::vector<std::string>{"lamp"}));
}

TEST_F(ContextUpdateTest, NodesMadeAndDeletedDuringTheSessionComeAndGo) {
  mel("createNode transform -n t; createNode transform -n u -p t; createNode pointLight -n lamp -p u;"
      "createNode mesh -n m -p u; createNode pointLight -n other");
  build();
  ASSERT_TRUE(update());
  // Drops the request left by the first translation, so that the later checks see only what the
  // new and deleted nodes cause.
  context->takeClearBuffers();

  mel("createNode pointLight -n late");
  EXPECT_TRUE(context->needsUpdate());
  // The new light needs no registration by the test: the update makes its object and refreshes it
  // in the same run.
  ASSERT_TRUE(update());
  ASSERT_NE(objectOf("late"), nullptr);
  EXPECT_EQ(objectOf("late")->storedStateHash(), objectOf("late")->stateHash());  // translated
  EXPECT_TRUE(context->takeClearBuffers());

  // Deleting a transform takes every object whose path runs through it.
  mel("delete t");
  ASSERT_TRUE(update());
  // Both lamp and m lie below t, through u, so they go with it. What remains is "other" and
  // "late".
  EXPECT_EQ(context->objectCount(), 2u);
  EXPECT_NE(context->findObjectByNode(node("other")), nullptr);
  EXPECT_NE(context->findObjectByNode(node("late")), nullptr);
  EXPECT_TRUE(context->takeClearBuffers());
}

// Without the lock, a paused or stopped context still applies the render settings and reports
// success, but leaves the refresh of objects for later.
TEST_F(ContextUpdateTest, APausedUpdateWithoutTheLockKeepsObjectsQueued) {
  mel("createNode pointLight -n l1");
  build();
  ASSERT_TRUE(update());
  // One edit for each side of the split: l1 has to stay queued, while the sample count has to
  // reach the renderer.
  mel("setAttr l1.intensity 3; setAttr TolvanePelorinGlobals.samples 5");
  for (MarloxContext::State state : {MarloxContext::StatePaused, MarloxContext::StateStopped}) {
    context->setState(state);
    ASSERT_TRUE(context->updateScene(false, [] { return false; }));
    EXPECT_EQ(names(context->dirtyObjectList()), (std::vector<std::string>{"l1"}));
  }
  qeltest::Object renderer;
  ASSERT_TRUE(qeltest::object(context->contextHandle(), &renderer));
  EXPECT_EQ(renderer.params["aasamples"].u, 5u);  // the settings were applied

  // With the lock the update is updating, and refreshes; the state comes back.
  context->setState(MarloxContext::StatePaused);
  ASSERT_TRUE(update());
  EXPECT_TRUE(context->dirtyObjectList().empty());
  EXPECT_EQ(context->state(), MarloxContext::StatePaused);
  // The tag can still be read after the update has returned, so it tells which lock was taken
  // last.
  EXPECT_STREQ(context->lockTag(), "MarloxContext:1381");
}

// A cancelled update returns false and loses nothing: objects not yet refreshed stay queued, and
// nodes added in between are taken in by a later update.
TEST_F(ContextUpdateTest, ACancelledUpdateKeepsItsWorkAndStillHearsEdits) {
  mel("createNode pointLight -n l1; createNode pointLight -n l2; createNode pointLight -n l3");
  build();
  int asked = 0;
  // Asked on entry, after the added nodes, and after each refresh.
  EXPECT_FALSE(context->updateScene(true, [&] { return ++asked > 2; }));
  EXPECT_FALSE(context->isUpdating());
  EXPECT_TRUE(context->needsUpdate());
  EXPECT_EQ(names(context->dirtyObjectList()), (std::vector<std::string>{"l1", "l2"}));

  mel("createNode pointLight -n l4");
  EXPECT_FALSE(context->updateScene(true, [&] { return true; }));  // cancelled on entry
  asked = 0;
  // Here the second question cancels, after the added nodes were handled and before any refresh.
  // So l4 has its object already, while the work is still pending.
  EXPECT_FALSE(context->updateScene(true, [&] { return ++asked > 1; }));  // after the added nodes
  EXPECT_NE(objectOf("l4"), nullptr);
  EXPECT_TRUE(context->needsUpdate());  // the scene change is kept
  ASSERT_TRUE(update());
  // The hashes match only for translated objects, so this covers l3 from the cancelled run as well
  // as the three that were left over.
  for (const char* name : {"l1", "l2", "l3", "l4"})
    EXPECT_EQ(objectOf(name)->storedStateHash(), objectOf(name)->stateHash()) << name;
  EXPECT_FALSE(context->needsUpdate());
}

TEST_F(ContextUpdateTest, AnExceptionLeavesTheLockFreeAndTheUpdateOver) {
  mel("createNode locator -n bad");
  build();
  ASSERT_TRUE(context->registerObject(
      std::make_unique<Probe>(context.get(), path("bad"), nullptr, Probe::Action::Throw)));
  // A state other than StateUpdating, which the context has when none was set, so that the check
  // after the throw can tell a restored state from one the update left behind.
  context->setState(MarloxContext::StateRendering);
  EXPECT_THROW(update(), MarloxException);
  EXPECT_FALSE(context->isUpdating());
  EXPECT_EQ(context->state(), MarloxContext::StateRendering);
  // Another thread takes the lock at once.
  auto probe = std::async(std::launch::async, [&] {
    MarloxContext::StateLock lock(context.get(), "probe");
    return true;
  });
  ASSERT_EQ(probe.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(probe.get());
}

TEST_F(ContextUpdateTest, TheDefaultLightStandsInWhileTheSceneHasNoLight) {
  mel("createNode mesh -n m");
  build();
  ASSERT_TRUE(update());
  EXPECT_FALSE(context->defaultLight().isValid());  // no camera yet

  // Setting the camera is enough to make an update necessary; no node of the scene is edited.
  context->cameraObject().setNode(node("perspShape"));
  ASSERT_TRUE(context->needsUpdate());
  context->takeClearBuffers();
  ASSERT_TRUE(update());
  ASSERT_TRUE(context->defaultLight().isValid());
  EXPECT_TRUE(context->takeClearBuffers());
  std::vector<void*> lights = sceneLights();
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0], context->defaultLight().getHandle());
  qeltest::Object light;
  ASSERT_TRUE(qeltest::object(lights[0], &light));
  EXPECT_EQ(light.params["radiantPower"].f, (std::vector<float>{2.5f, 2.5f, 2.5f}));
  // Rows v, u and d of the light, times the camera's world matrix.
  const double rows[4][4] = {{0.937436866561092, 0.12930163676704717, 0.32325409191761795, 0},
                             {0.0, 0.9284766908852594, -0.3713906763541038, 0},
                             {-0.3481553119113957, 0.3481553119113957, 0.8703882797784892, 0},
                             {0, 0, 0, 1}};
  // Maya multiplies row vectors from the left, so the light's own rows come first and the camera's
  // world matrix second. Swapping the two would rotate the light about the wrong axes.
  const MMatrix expected = MMatrix(rows) * path("perspShape").inclusiveMatrix();
  const std::vector<float>& transform = light.params["transform"].f;
  ASSERT_EQ(transform.size(), 16u);
  // The flat array is row by row: index 6 is row 1, column 2, and index 12 is row 3, column 0, the
  // x translation that is read again below.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(transform[static_cast<size_t>(i)], expected[i / 4][i % 4], 1e-4) << i;

  // It follows the camera.
  mel("setAttr persp.translateX 5");
  ASSERT_TRUE(update());
  ASSERT_TRUE(qeltest::object(context->defaultLight().getHandle(), &light));
  EXPECT_NEAR(light.params["transform"].f[12], static_cast<float>(path("perspShape").inclusiveMatrix()[3][0]), 1e-4);

  // A light of the scene takes its place.
  mel("createNode transform -n lampT; createNode pointLight -n lamp -p lampT");
  context->takeClearBuffers();
  ASSERT_TRUE(update());
  EXPECT_FALSE(context->defaultLight().isValid());
  auto* lamp = dynamic_cast<MarloxLight*>(objectOf("lamp"));
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(sceneLights(), std::vector<void*>{lamp->lightData().light.getHandle()});
  EXPECT_TRUE(context->takeClearBuffers());

  // Without lights again, the render globals decide.
  mel("delete lampT; setAttr defaultRenderGlobals.enableDefaultLight 0");
  ASSERT_TRUE(update());
  EXPECT_FALSE(context->defaultLight().isValid());
  // The mesh edit also queues an object, so this update has a refresh to do besides the changed
  // global.
  mel("setAttr defaultRenderGlobals.enableDefaultLight 1; setAttr m.castsShadows 0");
  ASSERT_TRUE(update());
  EXPECT_TRUE(context->defaultLight().isValid());
  // Any light source counts: an environment light as well.
  mel("createNode QELEnvLight");
  ASSERT_TRUE(update());
  EXPECT_FALSE(context->defaultLight().isValid());
}

// Changes that only affect how the accumulated image is shown keep the buffers, while changes to
// the sampling ask for them to be cleared.
TEST_F(ContextUpdateTest, ToneMappingChangesGoOnAccumulatingOtherSettingsRestart) {
  build();
  EXPECT_FALSE(update());  // an empty scene: nothing to do
  struct Case {
    const char* edit;
    bool restart;
  };
  const Case cases[] = {
      {"setAttr TolvanePelorinGlobals.displayGamma 2.2", false},
      {"setAttr TolvanePelorinGlobals.toneMappingType 1", false},
      {"setAttr TolvanePelorinGlobals.toneMappingLinearScale 3", false},
      {"setAttr TolvanePelorinGlobals.samples 8", true},
      {"setAttr TolvanePelorinGlobals.maxRayDepth 4", true},
  };
  for (const Case& c : cases) {
    // Both the request and the call log are emptied before the edit, so what is found afterwards
    // belongs to this case alone.
    context->takeClearBuffers();
    qeltest::clearCallLog();
    mel(c.edit);
    ASSERT_TRUE(context->needsUpdate()) << c.edit;
    ASSERT_TRUE(update()) << c.edit;
    // This reads the request without taking it; the next round drops it. For displayGamma it stays
    // false, for samples it becomes true.
    EXPECT_EQ(context->needsClearBuffers(), c.restart) << c.edit;
    // Either way the post effects are made again.
    EXPECT_GE(qeltest::callCount("qelContextAttachPostEffect"), 1u) << c.edit;
    EXPECT_FALSE(context->needsUpdate()) << c.edit;
  }
  qeltest::Object renderer;
  ASSERT_TRUE(qeltest::object(context->contextHandle(), &renderer));
  // The values of the earlier cases are still in place after the last one, so applying one setting
  // does not reset the others.
  EXPECT_EQ(renderer.params["aasamples"].u, 8u);
  EXPECT_FLOAT_EQ(renderer.params["tonemapping.linear.scale"].f.at(0), 3.0f);
}

// The ground consists of two separate shapes, one for reflections and one for shadows, and each
// comes and goes with its own setting.
TEST_F(ContextUpdateTest, TheGroundFollowsTheRenderSettings) {
  mel("setAttr TolvanePelorinGlobals.useGround 1; setAttr TolvanePelorinGlobals.reflections 1;"
      "setAttr TolvanePelorinGlobals.shadows 1; setAttr TolvanePelorinGlobals.groundHeight 2;"
      "setAttr TolvanePelorinGlobals.groundRadius 10");
  build();
  // No update has run yet: building the context applies the settings and makes the ground.
  ASSERT_TRUE(context->groundReflection().isValid());
  ASSERT_TRUE(context->groundShadowCatcher().isValid());
  std::vector<void*> shapes = sceneShapes();
  EXPECT_EQ(shapes.size(), 2u);
  qeltest::Object reflection, catcher;
  ASSERT_TRUE(qeltest::object(context->groundReflection().getHandle(), &reflection));
  ASSERT_TRUE(qeltest::object(context->groundShadowCatcher().getHandle(), &catcher));
  // The plane is two polygons. The reflection shape has its shadow switched off and carries no
  // shadowCatcher parameter at all, which is what the count of 0 checks; the catcher has it set to
  // 1.
  EXPECT_EQ(reflection.polygonCount, 2u);
  EXPECT_EQ(reflection.params["shadow"].u, 0u);
  EXPECT_EQ(catcher.params["shadowCatcher"].u, 1u);
  EXPECT_EQ(reflection.params.count("shadowCatcher"), 0u);
  EXPECT_NE(reflection.links["material"], nullptr);

  mel("setAttr TolvanePelorinGlobals.reflections 0");
  ASSERT_TRUE(update());
  EXPECT_FALSE(context->groundReflection().isValid());
  // Turning reflections off removes one shape and leaves the catcher attached, still under the
  // handle that the context holds.
  EXPECT_EQ(sceneShapes(), (std::vector<void*>{context->groundShadowCatcher().getHandle()}));
  mel("setAttr TolvanePelorinGlobals.useGround 0");
  ASSERT_TRUE(update());
  EXPECT_FALSE(context->groundShadowCatcher().isValid());
  EXPECT_TRUE(sceneShapes().empty());
  // The scene has no mesh of its own, so a count of 0 means that the ground's geometry was
  // destroyed and not just detached.
  EXPECT_EQ(qeltest::liveCount("Mesh"), 0u);
}

// Layer edits act inside the host's callbacks, on the thread that makes the edit. The checks
// between the edits therefore run without an update, and only the last group looks at what a
// refresh makes of it.
TEST_F(ContextUpdateTest, DisplayLayersAttachAndDetachTheirMembersAtOnce) {
  mel("createNode transform -n t1; createNode pointLight -n lampA -p t1;"
      "createNode transform -n t2; createNode pointLight -n lampB -p t2;"
      "createNode transform -n t3; createNode pointLight -n lampC -p t3; setAttr t3.visibility 0");
  build();
  ASSERT_TRUE(update());
  EXPECT_TRUE(attached(objectOf("lampA")));
  EXPECT_FALSE(attached(objectOf("lampC")));  // its own path is hidden

  mel("createNode displayLayer -n layer1");
  ASSERT_TRUE(update());
  EXPECT_NE(dynamic_cast<MarloxDisplayLayer*>(context->findObjectByNode(node("layer1"))), nullptr);

  mel("connectAttr layer1.drawInfo t1.drawOverride; connectAttr layer1.drawInfo t3.drawOverride");
  // The tag names the lock last taken, which shows that joining a layer went through the context's
  // lock without an update. The visibility change below leaves a different tag.
  EXPECT_STREQ(context->lockTag(), "MarloxObjects:1523");
  EXPECT_TRUE(attached(objectOf("lampA")));

  // Hiding the layer detaches what is below its members, without an update.
  mel("setAttr layer1.visibility 0");
  EXPECT_STREQ(context->lockTag(), "MarloxObjects:1487");
  EXPECT_FALSE(attached(objectOf("lampA")));
  EXPECT_TRUE(attached(objectOf("lampB")));
  // The change is visible at once, but an update is still due.
  EXPECT_TRUE(context->needsUpdate());
  // Showing it attaches those whose own path is visible.
  mel("setAttr layer1.visibility 1");
  EXPECT_TRUE(attached(objectOf("lampA")));
  EXPECT_FALSE(attached(objectOf("lampC")));

  // Leaving a hidden layer shows what is visible by its own path.
  mel("setAttr layer1.visibility 0");
  EXPECT_FALSE(attached(objectOf("lampA")));
  mel("disconnectAttr layer1.drawInfo t1.drawOverride");
  EXPECT_TRUE(attached(objectOf("lampA")));
  // Joining a hidden layer hides.
  mel("connectAttr layer1.drawInfo t2.drawOverride");
  // The path of lampB is visible by itself, so only the membership can have detached it.
  EXPECT_FALSE(attached(objectOf("lampB")));
  // The refreshes that follow agree with what the layer did.
  ASSERT_TRUE(update());
  EXPECT_TRUE(attached(objectOf("lampA")));
  EXPECT_FALSE(attached(objectOf("lampB")));
  EXPECT_FALSE(attached(objectOf("lampC")));
  EXPECT_EQ(context->state(), MarloxContext::StateUpdating);
}

// A change of the current layer looks at every object's visibility again, even where no node of
// that object was edited.
TEST_F(ContextUpdateTest, ARenderLayerChangeRestartsWithVisibilityAppliedAgain) {
  mel("createNode transform -n t1; createNode pointLight -n lampA -p t1");
  build();
  ASSERT_TRUE(update());
  context->takeClearBuffers();
  // Hidden behind the object's back: only the layer change looks again.
  dynamic_cast<MarloxNode*>(objectOf("lampA"))->detachFromScene();
  mel("setAttr renderLayerManager.currentRenderLayer 1");
  ASSERT_TRUE(context->needsUpdate());
  ASSERT_TRUE(update());
  // The lamp was not edited after it was detached, so it is the layer change that attached it
  // again.
  EXPECT_TRUE(attached(objectOf("lampA")));
  EXPECT_TRUE(context->takeClearBuffers());
  mel("setAttr renderLayerManager.renderLayerId[3] 2");  // not the current layer
  EXPECT_FALSE(context->needsUpdate());
}

// The update runs on a worker while the main thread edits the scene, so new marks arrive at a
// queue that is being worked off.
TEST_F(ContextUpdateTest, EditsMadeWhileAnUpdateRunsElsewhereAreKept) {
  mel("createNode locator -n probe; createNode pointLight -n l1");
  build();
  std::vector<std::string> log;
  ASSERT_TRUE(context->registerObject(
      std::make_unique<Probe>(context.get(), path("probe"), &log, Probe::Action::TemporaryNode)));
  // This update runs on the main thread, so the probe's temporary node is made and deleted while
  // the update is in progress.
  ASSERT_TRUE(update());
  // The update's own temporary nodes are no news.
  EXPECT_FALSE(context->needsUpdate());
  EXPECT_EQ(log, (std::vector<std::string>{"probe"}));

  mel("setAttr l1.intensity 2");
  std::atomic<bool> done{false};
  // The worker cannot finish alone, because its host steps are run from the main thread's queue.
  // The main thread therefore has to serve that queue until done is set; joining earlier would
  // leave both waiting.
  std::thread worker([&] {
    context->updateScene(true, [] { return false; });
    done = true;
  });
  // The worker waits for the main thread to apply the update's host steps;
  // an edit made meanwhile arrives while the update runs.
  while (!context->isUpdating()) std::this_thread::yield();
  // Sets l1 a second time, after the edit to 2 that the worker started with, and adds a node that
  // its update did not know of at the start.
  mel("createNode pointLight -n late; setAttr l1.intensity 3");
  while (!done) MarloxThread::runMainThreadQueue();
  worker.join();
  // Checked before the main thread updates again: the worker's own run already took in the new
  // light and the second edit of l1.
  ASSERT_NE(objectOf("late"), nullptr);
  EXPECT_EQ(objectOf("l1")->storedStateHash(), objectOf("l1")->stateHash());
  // The result is not checked, because how much is left for this update depends on when the worker
  // saw the edits.
  update();
  EXPECT_FALSE(context->needsUpdate());
}

// Two threads need each other here: the holder has the lock and waits for the main thread, which
// in turn waits for the lock.
TEST_F(ContextUpdateTest, TheMainThreadServesItsQueueWhileItWaitsForTheLock) {
  build();
  std::atomic<bool> held{false}, ran{false};
  std::thread holder([&] {
    MarloxContext::StateLock lock(context.get(), "holder");
    held = true;
    // The holder needs the main thread before it lets go.
    MarloxThread::runOnMainThread([&] { ran = true; });
  });
  while (!held) std::this_thread::yield();
  {
    // Taking the lock runs the queued call while it waits. If it only blocked, the holder would
    // never get past its call and the lock would never come free.
    MarloxContext::StateLock lock(context.get(), MarloxContext::StateRendering, "main");
    // The holder releases the lock only after its call has run, so once the lock is obtained here
    // the flag has to be set.
    EXPECT_TRUE(ran);
    EXPECT_EQ(context->state(), MarloxContext::StateRendering);
  }
  holder.join();
  // The state given to the lock lasts only as long as the lock; afterwards the earlier one is
  // back.
  EXPECT_EQ(context->state(), MarloxContext::StateUpdating);
}

TEST_F(ContextUpdateTest, AnUpdateOnAThreadHoldingTheLockLendsItToTheMainThread) {
  mel("createNode pointLight -n l1");
  build();
  mel("setAttr TolvanePelorinGlobals.samples 3");  // applied under the lock again
  std::atomic<bool> done{false};
  // A plain bool is enough: it is written before the thread ends and read only after the join.
  bool result = false;
  std::thread owner([&] {
    // The owner takes the lock itself and then asks for an update without one. Applying the
    // changed settings needs the main thread to work under that same lock, so the owner has to
    // lend it while it waits.
    MarloxContext::StateLock lock(context.get(), MarloxContext::StateRendering, "owner");
    result = context->updateScene(false, [] { return false; });
    done = true;
  });
  while (!done) MarloxThread::runMainThreadQueue();
  owner.join();
  EXPECT_TRUE(result);
  // The object was refreshed although the update took no lock of its own, since the state is
  // rendering and not paused or stopped.
  EXPECT_EQ(objectOf("l1")->storedStateHash(), objectOf("l1")->stateHash());
  qeltest::Object renderer;
  ASSERT_TRUE(qeltest::object(context->contextHandle(), &renderer));
  EXPECT_EQ(renderer.params["aasamples"].u, 3u);
}
