// Every handle is checked before it is used: null, deleted, unknown and
// wrong-kind handles answer "Invalid object"; objects of another context
// answer "Invalid parameter".

#include <functional>
#include <string>
#include <vector>

#include "SdkTestSupport.h"

namespace {

// One row of a table of calls. The function in run hands the handle it gets to a single API call
// whose other arguments are valid, so a refusal can only come from that handle. wrongKind is a
// live object of a kind the call does not take, and call names the row in failure messages.
struct Case {
  const char* call;
  std::function<qel_int(void*)> run;
  void* wrongKind;
};

}  // namespace

// The table has ten calls and each gets four bad handles, so 40 calls must be refused. The handles
// convert to and from void* without a cast, so the compiler accepts a camera where a scene is due
// and only the check at run time can tell them apart.
TEST_F(SdkTest, BadSubjectHandlesAnswerInvalidObject) {
  qel_scene scene = nullptr, deleted = nullptr;
  ASSERT_EQ(qelContextCreateScene(ctx, &scene), QEL_SUCCESS);
  ASSERT_EQ(qelContextCreateScene(ctx, &deleted), QEL_SUCCESS);
  // The variable keeps its old value after the delete, which makes it the stale handle for the
  // loop below.
  ASSERT_EQ(qelObjectDelete(deleted), QEL_SUCCESS);
  qel_camera camera = nullptr;
  ASSERT_EQ(qelContextCreateCamera(ctx, &camera), QEL_SUCCESS);
  qel_shape mesh = newMesh(ctx);
  qel_shape instance = nullptr;
  ASSERT_EQ(qelContextCreateInstance(ctx, mesh, &instance), QEL_SUCCESS);
  qel_material_system ms = newMaterialSystem(ctx);
  qelx_context support = nullptr;
  ASSERT_EQ(qelxCreateContext(ms, 0, &support), QEL_SUCCESS);
  // No create call returned this address. A call that read through it instead of looking it up
  // would probably crash the test.
  void* unknown = reinterpret_cast<void*>(0x1230);

  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The lambdas below capture these by reference, so they must outlive the table. The two handles
  // start null so that a refused create that still wrote a result would show after the loop.
  std::size_t count = 0;
  qel_scene outScene = nullptr;
  qelx_material outMaterial = nullptr;
  // The wrong kinds are sometimes close: qelMeshGetInfo gets an instance, which is also a
  // qel_shape, and qelObjectDelete gets a qelx context, which it must refuse although that handle
  // is live.
  const std::vector<Case> cases = {
      {"qelContextCreateScene", [&](void* h) { return qelContextCreateScene(h, &outScene); }, scene},
      {"qelSceneAttachShape", [&](void* h) { return qelSceneAttachShape(h, mesh); }, camera},
      {"qelSceneGetInfo", [&](void* h) { return qelSceneGetInfo(h, QEL_SCENE_SHAPE_COUNT, 8, &count, nullptr); }, ms},
      {"qelShapeSetTransform", [&](void* h) { return qelShapeSetTransform(h, QEL_FALSE, m); }, scene},
      {"qelMeshGetInfo", [&](void* h) { return qelMeshGetInfo(h, QEL_MESH_POLYGON_COUNT, 8, &count, nullptr); }, instance},
      {"qelLightSetTransform", [&](void* h) { return qelLightSetTransform(h, QEL_FALSE, m); }, mesh},
      {"qelCameraSetFStop", [&](void* h) { return qelCameraSetFStop(h, 2.0f); }, mesh},
      {"qelMaterialNodeSetInputF", [&](void* h) { return qelMaterialNodeSetInputF(h, "color", 1, 1, 1, 1); }, ms},
      {"qelObjectDelete", [&](void* h) { return qelObjectDelete(h); }, support},
      {"qelxCreateMaterial", [&](void* h) { return qelxCreateMaterial(h, QELX_MATERIAL_UBER, &outMaterial); }, ms},
  };
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT lets the remaining combinations run after a failure, and the
    // message tells which call and which handle failed.
    for (void* bad : {static_cast<void*>(nullptr), deleted, unknown, c.wrongKind}) {
      EXPECT_EQ(c.run(bad), QEL_ERROR_INVALID_OBJECT) << c.call << " with " << bad;
    }
  }
  EXPECT_EQ(outScene, nullptr);
  EXPECT_EQ(outMaterial, nullptr);
  // Nothing was touched: the good objects are still there and unchanged.
  EXPECT_TRUE(qeltest::isLive(scene));
  EXPECT_TRUE(qeltest::isLive(mesh));
}

TEST_F(SdkTest, ArgumentHandlesAreCheckedToo) {
  // Objects of a second context are live and of the right kind, so ownership is the only thing
  // left for a call to refuse.
  qel_context other = newContext();
  qel_scene scene = nullptr, otherScene = nullptr;
  ASSERT_EQ(qelContextCreateScene(ctx, &scene), QEL_SUCCESS);
  ASSERT_EQ(qelContextCreateScene(other, &otherScene), QEL_SUCCESS);
  qel_shape mesh = newMesh(ctx), otherMesh = newMesh(other), deletedMesh = newMesh(ctx);
  ASSERT_EQ(qelObjectDelete(deletedMesh), QEL_SUCCESS);
  qel_light light = nullptr, point = nullptr;
  ASSERT_EQ(qelContextCreateEnvironmentLight(ctx, &light), QEL_SUCCESS);
  ASSERT_EQ(qelContextCreatePointLight(ctx, &point), QEL_SUCCESS);
  // The node is created from a material system, not from a context, so it belongs to the other
  // context only through that system.
  qel_material_node otherNode = newNode(newMaterialSystem(other), QEL_MATERIAL_NODE_DIFFUSE);

  EXPECT_EQ(qelSceneAttachShape(scene, deletedMesh), QEL_ERROR_INVALID_OBJECT);
  EXPECT_EQ(qelSceneAttachShape(scene, light), QEL_ERROR_INVALID_OBJECT);
  EXPECT_EQ(qelSceneAttachShape(scene, otherMesh), QEL_ERROR_INVALID_PARAMETER);
  // Here the scene is the foreign object and the light comes from ctx: what counts is that the two
  // disagree, whichever side is the argument.
  EXPECT_EQ(qelSceneAttachLight(otherScene, light), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelShapeSetMaterial(mesh, otherNode), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelContextSetScene(ctx, otherScene), QEL_ERROR_INVALID_PARAMETER);
  // A light of the wrong kind where an environment light is wanted.
  EXPECT_EQ(qelSceneSetEnvironmentOverride(scene, QEL_SCENE_ENVIRONMENT_OVERRIDE_BACKGROUND, point),
            QEL_ERROR_INVALID_LIGHT);
  // The handle is a live light, only not a point light, so the answer is the light error. A mesh
  // passed to a light call gets the invalid object status instead, as the table above shows.
  EXPECT_EQ(qelPointLightSetRadiantPower3f(light, 1, 1, 1), QEL_ERROR_INVALID_LIGHT);
  // Nothing was linked by the refused calls.
  qeltest::Object view;
  ASSERT_TRUE(qeltest::object(scene, &view));
  EXPECT_TRUE(view.lists["shapes"].empty());
  EXPECT_TRUE(view.links.empty());
}

// Creation order is scene, mesh, material system, node, so the log must read node, material
// system, mesh, scene and then the context itself. A node therefore goes before the system that
// made it.
TEST_F(SdkTest, DeletingAContextTakesItsObjectsFirstNewestFirst) {
  qel_scene scene = nullptr;
  ASSERT_EQ(qelContextCreateScene(ctx, &scene), QEL_SUCCESS);
  qel_shape mesh = newMesh(ctx);
  qel_material_system ms = newMaterialSystem(ctx);
  qel_material_node node = newNode(ms, QEL_MATERIAL_NODE_DIFFUSE);
  // Emptying the log here means that the five entries counted below come from the one delete that
  // follows.
  qeltest::clearDeletionLog();

  ASSERT_EQ(qelObjectDelete(ctx), QEL_SUCCESS);
  std::vector<qeltest::Deletion> log = qeltest::deletionLog();
  // Four objects and their context. This has to be an ASSERT, since the lines below index up to
  // log[4] and would read past the end of a shorter log.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].handle, node);
  EXPECT_EQ(log[1].handle, ms);
  EXPECT_EQ(log[2].handle, mesh);
  EXPECT_EQ(log[3].handle, scene);
  EXPECT_EQ(log[4].handle, ctx);
  // withOwner tells objects that went down with their context from the one the caller deleted
  // directly, which is the context in the last entry.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(log[i].withOwner) << i;
  EXPECT_FALSE(log[4].withOwner);
  EXPECT_EQ(qeltest::liveCount(), 0u);
  // The mesh handle must still be refused cleanly when the context that owned it is gone too.
  EXPECT_EQ(qelShapeSetVisibility(mesh, QEL_TRUE), QEL_ERROR_INVALID_OBJECT);
}

// Three sorts of reference are covered: an entry in a scene's shape list (a), a scene's single
// link (the camera) and a node's input (tex). Shape b and its material stay alive as the control.
TEST_F(SdkTest, DeletedObjectsDropOutOfEveryLink) {
  qel_scene scene = nullptr;
  ASSERT_EQ(qelContextCreateScene(ctx, &scene), QEL_SUCCESS);
  qel_shape a = newMesh(ctx), b = newMesh(ctx);
  qel_camera camera = nullptr;
  ASSERT_EQ(qelContextCreateCamera(ctx, &camera), QEL_SUCCESS);
  ASSERT_EQ(qelSceneAttachShape(scene, a), QEL_SUCCESS);
  ASSERT_EQ(qelSceneAttachShape(scene, b), QEL_SUCCESS);
  ASSERT_EQ(qelSceneSetCamera(scene, camera), QEL_SUCCESS);
  qel_material_system ms = newMaterialSystem(ctx);
  qel_material_node diffuse = newNode(ms, QEL_MATERIAL_NODE_DIFFUSE);
  qel_material_node tex = newNode(ms, QEL_MATERIAL_NODE_CHECKER_TEXTURE);
  ASSERT_EQ(qelMaterialNodeSetInputN(diffuse, "color", tex), QEL_SUCCESS);
  ASSERT_EQ(qelShapeSetMaterial(b, diffuse), QEL_SUCCESS);

  ASSERT_EQ(qelObjectDelete(a), QEL_SUCCESS);
  ASSERT_EQ(qelObjectDelete(camera), QEL_SUCCESS);
  ASSERT_EQ(qelObjectDelete(tex), QEL_SUCCESS);

  // Starting at 99 proves that the 1 checked below was written by the call: two shapes were
  // attached and one was deleted.
  std::size_t count = 99;
  ASSERT_EQ(qelSceneGetInfo(scene, QEL_SCENE_SHAPE_COUNT, sizeof(count), &count, nullptr), QEL_SUCCESS);
  EXPECT_EQ(count, 1u);
  qeltest::Object view;
  ASSERT_TRUE(qeltest::object(scene, &view));
  EXPECT_EQ(view.links.count("camera"), 0u);
  ASSERT_TRUE(qeltest::object(diffuse, &view));
  // The input's entry disappears altogether; it does not stay behind holding a null node.
  EXPECT_EQ(view.inputs.count("color"), 0u);
  ASSERT_TRUE(qeltest::object(b, &view));
  EXPECT_EQ(view.links["material"], diffuse);
}

TEST_F(SdkTest, MeshInputIsValidated) {
  float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  int good[3] = {0, 1, 2}, outOfRange[3] = {0, 1, 3}, negative[3] = {0, -1, 2};
  int tri = 3, two = 2;
  // A non-null start value shows that a refused create resets the caller's handle to null, which
  // the check after the first call relies on.
  qel_shape mesh = reinterpret_cast<qel_shape>(0x10);
  // The mesh has three vertices, so valid indices run from 0 to 2. The index 3 in outOfRange is
  // the first one past the end.
  auto create = [&](const int* idx, const int* counts, std::size_t faces, int stride) {
    return qelContextCreateMesh(ctx, p, 3, stride, nullptr, 0, 0, nullptr, 0, 0, idx, 4, nullptr, 0, nullptr, 0,
                                counts, faces, &mesh);
  };
  EXPECT_EQ(create(outOfRange, &tri, 1, 12), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(mesh, nullptr);
  EXPECT_EQ(create(negative, &tri, 1, 12), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(create(good, &two, 1, 12), QEL_ERROR_INVALID_PARAMETER);  // a face needs three corners
  EXPECT_EQ(create(nullptr, &tri, 1, 12), QEL_ERROR_INVALID_PARAMETER);
  // A position is three floats, 12 bytes, so with a stride of 8 neighbouring positions would
  // overlap.
  EXPECT_EQ(create(good, &tri, 1, 8), QEL_ERROR_INVALID_PARAMETER);   // stride shorter than a position
  // The five refused calls must not leave a partly built mesh registered.
  EXPECT_EQ(qeltest::liveCount("Mesh"), 0u);
  EXPECT_EQ(create(good, &tri, 1, 0), QEL_SUCCESS);  // 0: tightly packed
  EXPECT_EQ(qeltest::kindOf(mesh), "Mesh");
}

TEST_F(SdkTest, NodeInputsAreTyped) {
  qel_material_system ms = newMaterialSystem(ctx);
  qel_material_node arith = newNode(ms, QEL_MATERIAL_NODE_ARITHMETIC);
  qel_material_node add = newNode(ms, QEL_MATERIAL_NODE_ADD);
  qel_material_node tex = newNode(ms, QEL_MATERIAL_NODE_IMAGE_TEXTURE);
  qel_material_node none = nullptr;
  EXPECT_EQ(qelMaterialSystemCreateNode(ms, 26, &none), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelMaterialSystemCreateNode(ms, 30, &none), QEL_ERROR_INVALID_PARAMETER);

  EXPECT_EQ(qelMaterialNodeSetInputU(arith, "op", QEL_MATERIAL_NODE_OP_MAX), QEL_SUCCESS);
  // "op" accepts only known operation values, and only through the unsigned setter. In the same
  // way "color0" refuses an unsigned value, and input names must match exactly.
  EXPECT_EQ(qelMaterialNodeSetInputU(arith, "op", 99), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelMaterialNodeSetInputF(arith, "op", 1, 1, 1, 1), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelMaterialNodeSetInputU(arith, "color0", 1), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelMaterialNodeSetInputF(arith, "colour0", 1, 1, 1, 1), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelMaterialNodeSetInputF(arith, nullptr, 1, 1, 1, 1), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelMaterialNodeSetInputImageData(tex, "data", arith), QEL_ERROR_INVALID_OBJECT);
  // Connections may not form a cycle.
  EXPECT_EQ(qelMaterialNodeSetInputN(add, "color0", arith), QEL_SUCCESS);
  // add already reads arith, so this would close a loop of two nodes. The next call tries the
  // shortest loop, a node feeding itself.
  EXPECT_EQ(qelMaterialNodeSetInputN(arith, "color1", add), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelMaterialNodeSetInputN(arith, "color1", arith), QEL_ERROR_INVALID_PARAMETER);

  qeltest::Object view;
  ASSERT_TRUE(qeltest::object(arith, &view));
  EXPECT_EQ(view.inputs["op"].kind, "uint");
  // The refused writes of 99 and of a float must leave the earlier accepted value in place.
  EXPECT_EQ(view.inputs["op"].u, QEL_MATERIAL_NODE_OP_MAX);
  EXPECT_EQ(view.inputs.count("color1"), 0u);
}

TEST_F(SdkTest, TheCycleTestFollowsInputsAsTheyChange) {
  // The cycle test skips nodes that no input names: the count of inputs
  // naming a node must follow every change.
  qel_material_system ms = newMaterialSystem(ctx);
  qel_material_node a = newNode(ms, QEL_MATERIAL_NODE_ARITHMETIC);
  qel_material_node b = newNode(ms, QEL_MATERIAL_NODE_ARITHMETIC);
  qel_material_node c = newNode(ms, QEL_MATERIAL_NODE_ARITHMETIC);
  ASSERT_EQ(qelMaterialNodeSetInputN(b, "color0", a), QEL_SUCCESS);  // b uses a
  ASSERT_EQ(qelMaterialNodeSetInputN(c, "color0", b), QEL_SUCCESS);  // c uses b
  // c reads b and b reads a, so a reading c would close a loop of three that is visible only by
  // following the inputs through b.
  EXPECT_EQ(qelMaterialNodeSetInputN(a, "color1", c), QEL_ERROR_INVALID_PARAMETER);
  // b no longer uses a: a may use c.
  ASSERT_EQ(qelMaterialNodeSetInputF(b, "color0", 1, 1, 1, 1), QEL_SUCCESS);
  EXPECT_EQ(qelMaterialNodeSetInputN(a, "color1", c), QEL_SUCCESS);
  // The chain now runs the other way: a reads c and c reads b, so the link that was legal at the
  // start is the one that closes the loop.
  EXPECT_EQ(qelMaterialNodeSetInputN(b, "color0", a), QEL_ERROR_INVALID_PARAMETER);
  // Input replaced by another node, and a user deleted.
  ASSERT_EQ(qelMaterialNodeSetInputN(a, "color1", nullptr), QEL_SUCCESS);
  ASSERT_EQ(qelMaterialNodeSetInputN(b, "color0", a), QEL_SUCCESS);
  // Deleting c also removes its use of b. The count for b has to drop here and rise again when d
  // connects, or the next loop, a to d to b to a, could be missed.
  ASSERT_EQ(qelObjectDelete(c), QEL_SUCCESS);
  qel_material_node d = newNode(ms, QEL_MATERIAL_NODE_ARITHMETIC);
  ASSERT_EQ(qelMaterialNodeSetInputN(d, "color0", b), QEL_SUCCESS);
  EXPECT_EQ(qelMaterialNodeSetInputN(a, "color0", d), QEL_ERROR_INVALID_PARAMETER);
  ASSERT_EQ(qelObjectDelete(d), QEL_SUCCESS);
  // With d gone no input names b, but b still names a, so a reading b is a loop of two. Only after
  // b lets go of a is the same call accepted.
  EXPECT_EQ(qelMaterialNodeSetInputN(a, "color0", b), QEL_ERROR_INVALID_PARAMETER);
  ASSERT_EQ(qelMaterialNodeSetInputN(b, "color0", nullptr), QEL_SUCCESS);
  EXPECT_EQ(qelMaterialNodeSetInputN(a, "color0", b), QEL_SUCCESS);
}

TEST_F(SdkTest, NamedParametersFollowTheirTables) {
  EXPECT_EQ(qelContextSetParameter1u(ctx, "rendermode", 3), QEL_SUCCESS);
  EXPECT_EQ(qelContextSetParameter1f(ctx, "displaygamma", 2.2f), QEL_SUCCESS);
  // The name is known but the type is wrong: "rendermode" is unsigned, so the float setter is
  // refused even for a whole number.
  EXPECT_EQ(qelContextSetParameter1f(ctx, "rendermode", 3), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelContextSetParameter1u(ctx, "no.such.parameter", 1), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelContextSetParameter1u(ctx, nullptr, 1), QEL_ERROR_INVALID_PARAMETER);
  // Tracing lives on the global settings (a null context) only.
  EXPECT_EQ(qelContextSetParameter1u(ctx, "tracing", 1), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelContextSetParameter1u(nullptr, "tracing", 0), QEL_SUCCESS);
  // The folder is checked when it is set, so a missing one fails at once with an I/O error.
  EXPECT_EQ(qelContextSetParameterString(nullptr, "tracingfolder", "/no/such/folder"), QEL_ERROR_IO_ERROR);
  EXPECT_EQ(qelContextSetParameterString(nullptr, "tracingfolder", "/tmp"), QEL_SUCCESS);
  auto globals = qeltest::globalParameters();
  EXPECT_EQ(globals["tracingfolder"].s, "/tmp");
  EXPECT_EQ(globals["tracing"].u, 0u);

  qel_post_effect wb = nullptr, tone = nullptr;
  ASSERT_EQ(qelContextCreatePostEffect(ctx, QEL_POST_EFFECT_WHITE_BALANCE, &wb), QEL_SUCCESS);
  ASSERT_EQ(qelContextCreatePostEffect(ctx, QEL_POST_EFFECT_TONE_MAP, &tone), QEL_SUCCESS);
  EXPECT_EQ(qelPostEffectSetParameter1u(wb, "colorspace", 1), QEL_SUCCESS);
  EXPECT_EQ(qelPostEffectSetParameter1f(wb, "colortemp", 6500), QEL_SUCCESS);
  // Each kind of post effect has its own parameter names: "colortemp" is valid for white balance
  // and unknown to tone mapping.
  EXPECT_EQ(qelPostEffectSetParameter1f(tone, "colortemp", 6500), QEL_ERROR_INVALID_PARAMETER);
  qel_post_effect bad = nullptr;
  EXPECT_EQ(qelContextCreatePostEffect(ctx, 5, &bad), QEL_ERROR_INVALID_PARAMETER);

  qeltest::Object view;
  ASSERT_TRUE(qeltest::object(ctx, &view));
  // The refused float write to "rendermode" has neither changed the stored value nor its type.
  EXPECT_EQ(view.params["rendermode"].u, 3u);
  EXPECT_FLOAT_EQ(view.params["displaygamma"].f.at(0), 2.2f);
}
