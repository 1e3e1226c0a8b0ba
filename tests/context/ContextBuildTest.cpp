// Building a render context: creating the renderer context (and what it
// says when it cannot), the object factory's classification, instanced
// keys, the queue a build leaves, registration under a taken key, and the
// material-swatch scene.
#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <mayahost/Session.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "ContextFixture.h"
#include "context/DagNodeKinds.h"
#include "context/MarloxEnvLight.h"
#include "context/MarloxLight.h"
#include "context/MarloxMesh.h"
#include "context/MarloxSky.h"

namespace {

std::string nameOf(const MarloxObject& object) { return MFnDependencyNode(object.node()).name().asChar(); }

// Keeps the order of the list, so the tests can compare queue order as well as content.
std::vector<std::string> names(const std::vector<std::shared_ptr<MarloxObject>>& objects) {
  std::vector<std::string> out;
  for (const auto& o : objects) out.push_back(nameOf(*o));
  return out;
}

bool contains(const std::vector<void*>& handles, void* handle) {
  return std::find(handles.begin(), handles.end(), handle) != handles.end();
}

}  // namespace

using ContextBuildTest = ContextTest;

// Checks the table twice: classifyDagNode on each node by itself, then the class of the object
// that a build makes for the same node.
TEST_F(ContextBuildTest, EveryDagNodeIsClassifiedByTheFactoryTable) {
  struct Case {
    const char* type;
    DagObjectKind kind;
  };
  const Case cases[] = {
      {"mesh", DagObjectKind::Mesh},          {"nurbsSurface", DagObjectKind::Mesh},
      {"subdiv", DagObjectKind::Mesh},        {"pointLight", DagObjectKind::Light},
      {"spotLight", DagObjectKind::Light},    {"directionalLight", DagObjectKind::Light},
      {"areaLight", DagObjectKind::Light},    {"volumeLight", DagObjectKind::Light},
      {"QELIES", DagObjectKind::Light},       {"ambientLight", DagObjectKind::EnvLight},
      {"QELIBL", DagObjectKind::EnvLight},    {"QELEnvLight", DagObjectKind::EnvLight},
      {"QELSky", DagObjectKind::Sky},         {"camera", DagObjectKind::None},
      {"locator", DagObjectKind::None},       {"transform", DagObjectKind::None},
  };
  // Filled in the order of cases, so created[i] is the node of cases[i] in the second loop.
  std::vector<std::string> created;
  for (const Case& c : cases) {
    created.push_back(mel(std::string("createNode ") + c.type + " -n " + c.type + "Node"));
    EXPECT_EQ(classifyDagNode(node(created.back())), c.kind) << c.type;
  }
  EXPECT_EQ(classifyDagNode(node("TolvanePelorinGlobals")), DagObjectKind::None);  // no DAG node

  // Built only once all the nodes exist, so that one build covers the whole table.
  build();
  for (size_t i = 0; i < created.size(); ++i) {
    MarloxObject* object = objectOf(created[i]);
    switch (cases[i].kind) {
      case DagObjectKind::Mesh: EXPECT_NE(dynamic_cast<MarloxMesh*>(object), nullptr) << cases[i].type; break;
      case DagObjectKind::Light: EXPECT_NE(dynamic_cast<MarloxLight*>(object), nullptr) << cases[i].type; break;
      case DagObjectKind::EnvLight:
        EXPECT_NE(dynamic_cast<MarloxEnvLight*>(object), nullptr) << cases[i].type;
        break;
      case DagObjectKind::Sky: EXPECT_NE(dynamic_cast<MarloxSky*>(object), nullptr) << cases[i].type; break;
      case DagObjectKind::None: EXPECT_EQ(object, nullptr) << cases[i].type; break;
    }
  }
  // Thirteen objects: nothing for the cameras, locators and transforms.
  EXPECT_EQ(context->objectCount(), 13u);
}

TEST_F(ContextBuildTest, InstancedPathsAreKeyedByTheirInstanceNumber) {
  // Adding b as a second parent gives the one lamp node two paths, |a|lamp and |b|lamp, so it
  // needs two objects and two keys. The light named single has one path and keeps its bare UUID as
  // key.
  mel("createNode transform -n a; createNode pointLight -n lamp -p a; createNode transform -n b;"
      "parent -add -shape lamp b; createNode pointLight -n single");
  build();
  const std::string lamp = uuidOf("lamp");
  std::vector<std::string> keys;
  for (const auto& entry : context->objectList()) keys.push_back(entry.first);
  std::vector<std::string> expected = {lamp + ":0", lamp + ":1", uuidOf("single")};
  // The UUIDs are not known beforehand, so the expected keys are sorted to match the key order of
  // the object list.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keys, expected);

  auto* second = dynamic_cast<MarloxNode*>(context->findObject(lamp + ":1"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->instanceNumber(), 1u);
  // Instance 1 is the path through b, the parent added last; this is the path that goes when b is
  // deleted below.
  EXPECT_EQ(second->dagPath().fullPathName(), "|b|lamp");
  EXPECT_EQ(context->findObjectByNode(node("lamp")), nullptr);  // instanced: no plain key
  EXPECT_NE(context->findObjectByNode(node("single")), nullptr);

  // With one parent left, the second instance has no path: its hash stops
  // after the node's.
  mel("delete b");
  EXPECT_FALSE(second->dagPath().isValid());
  EXPECT_EQ(second->stateHash(), second->nodeHash());
}

TEST_F(ContextBuildTest, ABuildQueuesEveryObjectAndTheFirstUpdateTranslatesThem) {
  mel("createNode pointLight -n l1; createNode pointLight -n l2; createNode pointLight -n l3");
  build();
  // Queued in walk order, the last created last; nothing translated yet.
  EXPECT_EQ(names(context->dirtyObjectList()), (std::vector<std::string>{"l1", "l2", "l3"}));
  for (const char* name : {"l1", "l2", "l3"}) {
    // A stored hash of 0 marks an object that has not been translated; the update below replaces
    // it with the object's current state hash.
    EXPECT_EQ(objectOf(name)->storedStateHash(), 0u);
    // The build alone installs no callbacks on the objects; they come with the first update.
    EXPECT_FALSE(objectOf(name)->hasCallbacks());
  }

  EXPECT_TRUE(update());
  for (const char* name : {"l1", "l2", "l3"}) {
    MarloxObject* object = objectOf(name);
    EXPECT_TRUE(object->hasCallbacks()) << name;
    EXPECT_EQ(object->storedStateHash(), object->stateHash()) << name;
    EXPECT_NE(object->storedStateHash(), 0u);
    EXPECT_TRUE(dynamic_cast<MarloxNode*>(object)->isAttached()) << name;
  }
  EXPECT_TRUE(context->dirtyObjectList().empty());
  // The first call finds the flag that the update raised and the second finds it gone, so asking
  // for it uses it up.
  EXPECT_TRUE(context->exchangeUpdatedFlag(true));
  EXPECT_FALSE(context->exchangeUpdatedFlag(true));
  EXPECT_FALSE(update());  // nothing to do

  // Later updates refresh what an edit marked.
  mel("setAttr l2.intensity 2");
  // Only the edited light comes back into the queue; l1 and l3 stay out although they were
  // translated in the same update.
  EXPECT_EQ(names(context->dirtyObjectList()), (std::vector<std::string>{"l2"}));
}

TEST_F(ContextBuildTest, WithCallbacksDisabledNothingListens) {
  mel("createNode pointLight -n l1; createNode mesh -n m1");
  // Counted before the build, so callbacks that the session already holds do not disturb the
  // comparison.
  const std::size_t before = mayahost::Session::current().callbackCount();
  // The argument turns callbacks off for this context; the other tests build without it.
  build(true);
  EXPECT_TRUE(update());
  EXPECT_EQ(mayahost::Session::current().callbackCount(), before);
  EXPECT_FALSE(objectOf("l1")->hasCallbacks());
  mel("setAttr l1.intensity 3; createNode pointLight -n l2");
  // Neither the edit of a known light nor the creation of a new one reaches the context, because
  // nothing listens.
  EXPECT_FALSE(context->needsUpdate());
  // Each refresh tries again, without effect.
  context->markDirty(objectOf("l1"));
  // Marking by hand works without callbacks, so this update has something to do and returns true,
  // unlike a second update with an empty queue.
  EXPECT_TRUE(update());
  EXPECT_FALSE(objectOf("l1")->hasCallbacks());
}

TEST_F(ContextBuildTest, ContextCreationFailuresAreReportedAndInteropFallsBack) {
  const std::string fallback =
      "Unable to create Tolvane Pelorin context in interop mode. Falling back to non-interop mode.";
  // One run of buildScene: failures is how many qelCreateContext calls are made to fail with
  // status, interop is what the build asks for, and built is the result expected. The messages in
  // lastErrors are the final ones logged, while warnings must match completely.
  struct Case {
    const char* what;
    qel_int status;
    int failures;
    bool interop;
    bool built;
    std::vector<std::string> lastErrors;
    std::vector<std::string> warnings;
  };
  // An interop build makes up to two attempts, which is why the failure count matters. One failure
  // uses up the interop attempt and the plain one succeeds, with the fallback warning; two
  // failures end both attempts and the build. Without interop a single failure is enough to abort.
  const Case cases[] = {
      {"clean build", QEL_SUCCESS, 0, false, true, {}, {}},
      {"interop on the CPU", QEL_SUCCESS, 0, true, true, {}, {}},
      {"interop fails, plain works", QEL_ERROR_UNSPECIFIED, 1, true, true,
       {"qelCreateContext returned error: -4", "Unable to create Tolvane Pelorin context."}, {fallback}},
      {"both fail", QEL_ERROR_UNSPECIFIED, 2, true, false,
       {"Unable to create Tolvane Pelorin context.",
        "Failed to create Tolvane Pelorin context in interop and non-interop modes. Aborting."},
       {}},
      {"plain fails", QEL_ERROR_UNSPECIFIED, 1, false, false,
       {"Unable to create Tolvane Pelorin context.", "Aborting switching to Tolvane Pelorin."}, {}},
      {"unsupported", QEL_ERROR_UNSUPPORTED, 1, false, false,
       {"QEL_ERROR_UNSUPPORTED", "Unable to create Tolvane Pelorin context.", "Aborting switching to Tolvane Pelorin."},
       {}},
  };
  for (const Case& c : cases) {
    // The log and the injections are cleared for each case, so neither messages nor pending
    // failures carry over from the one before.
    mayahost::Session::current().clearLog();
    qeltest::clearInjections();
    if (c.failures > 0) qeltest::injectStatus("qelCreateContext", c.status, 1, c.failures);
    context = std::make_unique<MarloxContext>();
    EXPECT_EQ(context->buildScene(false, c.interop, false), c.built) << c.what;
    EXPECT_EQ(context->contextHandle() != nullptr, c.built) << c.what;
    EXPECT_FALSE(context->isGlInterop()) << c.what;  // the CPU device never takes interop
    std::vector<std::string> errs = errors();
    // Keeps just as many messages from the end as the case lists: with three logged and two
    // expected, the first is dropped. When fewer were logged than expected the list stays whole
    // and the comparison fails.
    if (errs.size() > c.lastErrors.size()) errs.erase(errs.begin(), errs.end() - c.lastErrors.size());
    EXPECT_EQ(errs, c.lastErrors) << c.what;
    EXPECT_EQ(warnings(), c.warnings) << c.what;
    context->cleanScene();
  }
}

TEST_F(ContextBuildTest, InteropIsAskedForOnGpusOnly) {
  constexpr std::uint32_t gpu = 0x1;
  qeltest::acceptDevices(gpu | MarloxContext::kCpuFlag);
  ASSERT_TRUE(context->initializeWithFlags(gpu, true, true));
  EXPECT_TRUE(context->isGlInterop());
  context->cleanScene();
  ASSERT_TRUE(context->initializeWithFlags(MarloxContext::kCpuFlag, true, true));
  EXPECT_FALSE(context->isGlInterop());
  context->cleanScene();
  // The same GPU as in the first call, but with interop not requested: the device alone does not
  // switch it on.
  ASSERT_TRUE(context->initializeWithFlags(gpu, true, false));
  EXPECT_FALSE(context->isGlInterop());
}

TEST_F(ContextBuildTest, InitializeAndTheSwatchSceneReportAFailedCreation) {
  // Two failures, one used up by initialize and one by buildSwatchScene, so the initialize further
  // down succeeds again.
  qeltest::injectStatus("qelCreateContext", QEL_ERROR_UNSPECIFIED, 1, 2);
  EXPECT_FALSE(context->initialize());
  EXPECT_EQ(context->contextHandle(), nullptr);
  EXPECT_FALSE(context->buildSwatchScene());
  // A failed swatch build leaves nothing half made: no objects, no enabled output and no live mesh
  // in the renderer.
  EXPECT_EQ(context->objectCount(), 0u);
  EXPECT_FALSE(context->aovEnabled(0));
  EXPECT_EQ(qeltest::liveCount("Mesh"), 0u);

  ASSERT_TRUE(context->initialize());
  // buildSwatchScene creates a renderer context itself, so the one just made is cleaned away
  // first.
  context->cleanScene();
  ASSERT_TRUE(context->buildSwatchScene());
  EXPECT_TRUE(context->aovEnabled(0));
  // The swatch objects have no scene node to take a UUID from and are found under the fixed keys
  // "mesh" and "light".
  auto* mesh = dynamic_cast<MarloxMesh*>(context->findObject("mesh"));
  auto* light = dynamic_cast<MarloxLight*>(context->findObject("light"));
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(light, nullptr);
  ASSERT_EQ(mesh->getElements().size(), 1u);
  qeltest::Object sphere;
  ASSERT_TRUE(qeltest::object(mesh->getElements()[0].shape.getHandle(), &sphere));
  // The counts are those of a sphere with 20 segments around and 20 rows: 19 rings of 20 vertices
  // plus 2 poles make 382, and 18 rows of 20 quads plus 2 caps of 20 triangles make 400.
  EXPECT_EQ(sphere.vertexCount, 382u);
  EXPECT_EQ(sphere.polygonCount, 400u);  // 360 quads and 40 triangles
  EXPECT_TRUE(contains(sceneShapes(), mesh->getElements()[0].shape.getHandle()));

  qeltest::Object lamp;
  ASSERT_TRUE(qeltest::object(light->lightData().light.getHandle(), &lamp));
  EXPECT_EQ(lamp.params["radiantPower"].f, (std::vector<float>{2.5f, 2.5f, 2.5f}));
  EXPECT_FLOAT_EQ(lamp.params["transform"].f.at(0), 0.9487038f);
  EXPECT_TRUE(contains(sceneLights(), light->lightData().light.getHandle()));

  qeltest::Object scene;
  ASSERT_TRUE(qeltest::object(context->sceneHandle(), &scene));
  qeltest::Object camera;
  // Reached through the scene's own link, so this checks the camera the scene really uses and not
  // just one that exists.
  ASSERT_TRUE(qeltest::object(scene.links["camera"], &camera));
  EXPECT_EQ(camera.params["focalLength"].f.at(0), 100.0f);
}

TEST_F(ContextBuildTest, AnObjectRegisteredUnderATakenKeyReplacesAndDetachesTheFirst) {
  mel("createNode mesh -n m1");
  build();
  ASSERT_TRUE(update());
  auto* first = dynamic_cast<MarloxMesh*>(objectOf("m1"));
  ASSERT_NE(first, nullptr);
  // The first object stands in the scene with a shape.
  first->detachFromScene();
  // The new mesh node has no geometry, so the swatch sphere gives the object a shape that can be
  // looked for in the scene. It is built while the object is detached, and attaching afterwards
  // brings it in.
  first->buildSwatchSphere();
  first->attachToScene();
  // The bare handle is kept because first is destroyed by the second registration and must not be
  // used after it.
  void* shape = first->getElements().at(0).shape.getHandle();
  ASSERT_TRUE(contains(sceneShapes(), shape));

  // The same path yields the same key, so this takes the place of the first object instead of
  // adding another.
  MarloxMesh* second = context->createMesh(path("m1"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(objectOf("m1"), second);
  EXPECT_FALSE(contains(sceneShapes(), shape));  // no ghost left attached
  EXPECT_FALSE(qeltest::isLive(shape));          // and released with its object
  EXPECT_EQ(context->objectCount(), 1u);
  // The update emptied the queue earlier, so the single entry is the new object waiting for its
  // first translation.
  EXPECT_EQ(names(context->dirtyObjectList()), (std::vector<std::string>{"m1"}));
}
