// Records, sharing, keep-alive sets and the order of release.

#include <string>
#include <vector>

#include "WrapperTestSupport.h"
#include "wrapper/Camera.h"
#include "wrapper/FrameBuffer.h"
#include "wrapper/Image.h"
#include "wrapper/Light.h"
#include "wrapper/MarloxError.h"
#include "wrapper/MaterialSystem.h"
#include "wrapper/Node.h"
#include "wrapper/PostEffect.h"
#include "wrapper/Scene.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace {

// Returns the deleted handles in the order of their deletion. Each entry must be an explicit
// delete: an object that merely went along with its owner would hide a wrong release order.
std::vector<void*> deletedHandles() {
  std::vector<void*> out;
  for (const auto& d : qeltest::deletionLog()) {
    EXPECT_FALSE(d.withOwner) << d.kind << " was deleted with its owner";
    out.push_back(d.handle);
  }
  return out;
}

// Gives the list's size when the handle is absent. A child that was never deleted thus compares
// greater than any real position and fails the "less than" checks.
std::size_t indexOf(const std::vector<void*>& list, void* h) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == h) return i;
  return list.size();
}

// Resets the handle through the base class and checks that it then holds a
// fresh empty record of its own kind, and that its SDK object went.
template <class Handle>
void expectResetToItsOwnKind(Handle handle, const char* kind) {
  // Read before the reset, since the handle gives null afterwards. The handle passed in must be
  // the last one on its record, or the SDK object would rightly stay alive and the final check
  // would fail.
  void* raw = handle.getHandle();
  // Going through the base class hides the handle's static type, so the right kind of record
  // cannot come from the type of the caller's variable.
  static_cast<mxo::Object&>(handle).reset();
  EXPECT_FALSE(handle.isValid()) << kind;
  EXPECT_STREQ(handle.getTypeName(), kind);
  // The dynamic cast looks at the record's real type. A plain cast would accept a record of
  // another kind and read fields that are not there.
  auto* record = dynamic_cast<typename Handle::Data*>(handle.record().get());
  ASSERT_NE(record, nullptr) << kind << " reads a record of another kind";
  EXPECT_EQ(record->handle, nullptr) << kind;
  EXPECT_TRUE(record->owned) << kind;
  EXPECT_EQ(record->context, nullptr) << kind;
  // A handle without an SDK object, such as the empty context handle, has nothing to look up.
  if (raw) {
    EXPECT_FALSE(qeltest::isLive(raw)) << kind;
  }
}

}  // namespace

TEST_F(WrapperTest, ResetGivesAFreshRecordOfTheHandlesOwnKind) {
  mxo::MaterialSystem ms(context, nullptr, true);
  const qel_image_format rgba{4, QEL_COMPONENT_TYPE_FLOAT32};
  // Temporaries are passed so that the helper's parameter is the only handle on each record.
  expectResetToItsOwnKind(context.createScene(), "Scene");
  expectResetToItsOwnKind(newMesh(), "Shape");
  expectResetToItsOwnKind(context.createCamera(), "Camera");
  expectResetToItsOwnKind(context.createDirectionalLight(), "DirectionalLight");
  expectResetToItsOwnKind(context.createPointLight(), "PointLight");
  expectResetToItsOwnKind(context.createSpotLight(), "SpotLight");
  expectResetToItsOwnKind(context.createIESLight(), "IESLight");
  expectResetToItsOwnKind(context.createEnvironmentLight(), "EnvironmentLight");
  expectResetToItsOwnKind(mxo::Image(context, 0.5f, 0.5f, 0.5f), "Image");
  expectResetToItsOwnKind(mxo::FrameBuffer(context, 4, 4, rgba), "FrameBuffer");
  expectResetToItsOwnKind(mxo::PostEffect(context, QEL_POST_EFFECT_TONE_MAP), "PostEffect");
  expectResetToItsOwnKind(mxo::MaterialSystem(context, nullptr, true), "MaterialSystem");
  expectResetToItsOwnKind(mxo::Node(ms, QEL_MATERIAL_NODE_DIFFUSE, true), "Node");
  expectResetToItsOwnKind(mxo::ValueNode(ms, QEL_MATERIAL_NODE_CHECKER_TEXTURE), "ValueNode");
  expectResetToItsOwnKind(mxo::Shader::createPlain(ms, QEL_MATERIAL_NODE_DIFFUSE), "Shader");
  // A general light handle keeps the kind of the light it held.
  expectResetToItsOwnKind(mxo::Light(context.createEnvironmentLight()), "EnvironmentLight");
  // A context handle without a record (what a context's getContext gives).
  expectResetToItsOwnKind(context.getContext(), "Context");
  EXPECT_TRUE(errorLines().empty());

  // A reset shape and scene keep reading their own fields.
  mxo::Shape shape = newMesh();
  // Gives the shape a field worth clearing: after the reset, the shader must be gone along with
  // the handle.
  shape.setShader(mxo::Shader::createPlain(ms, QEL_MATERIAL_NODE_DIFFUSE));
  static_cast<mxo::Object&>(shape).reset();
  EXPECT_FALSE(shape.getShader().isValid());
  EXPECT_FALSE(shape.data()->isAreaLight);
  mxo::Scene scene = context.createScene();
  scene.setCamera(context.createCamera());
  static_cast<mxo::Object&>(scene).reset();
  EXPECT_FALSE(scene.data()->camera.isValid());
  EXPECT_TRUE(scene.data()->environmentOverrides.empty());
}

TEST_F(WrapperTest, ReleaseGoesChildrenFirstAndTheContextLast) {
  void* rawContext = context.getHandle();
  void *rawScene, *rawA, *rawB, *rawCamera, *rawNode, *rawSystem;
  {
    // Locals are destroyed in reverse order, so the scene's handle goes last and the shader's and
    // material system's go before those of the shapes. The order checked below therefore has to
    // come from what the records keep alive, not from the handles alone.
    mxo::Scene scene = context.createScene();
    mxo::Shape a = newMesh(), b = newMesh();
    mxo::Camera camera = context.createCamera();
    mxo::MaterialSystem ms(context, nullptr, true);
    mxo::Shader shader = mxo::Shader::createPlain(ms, QEL_MATERIAL_NODE_DIFFUSE);
    b.setShader(shader);
    scene.attachShape(a);
    scene.attachShape(b);
    scene.setCamera(camera);
    // Raw pointers are saved because the wrappers are gone when the deletion log is read.
    rawScene = scene.getHandle();
    rawA = a.getHandle();
    rawB = b.getHandle();
    rawCamera = camera.getHandle();
    rawNode = shader.getHandle();
    rawSystem = ms.getHandle();
  }
  // Everything made through the context is gone; the context itself is held.
  EXPECT_EQ(qeltest::liveCount(), 1u);
  context.reset();

  std::vector<void*> order = deletedHandles();
  // The eight are the scene, two shapes, the camera, the node, the material system, its support
  // context and the context. This is an assertion because back() below needs a non-empty list.
  ASSERT_EQ(order.size(), 8u);  // with the material system's support context
  for (void* child : {rawA, rawB, rawCamera}) EXPECT_LT(indexOf(order, child), indexOf(order, rawScene));
  EXPECT_LT(indexOf(order, rawNode), indexOf(order, rawB));       // the shader the shape kept alive, first
  EXPECT_LT(indexOf(order, rawNode), indexOf(order, rawSystem));  // the node before its material system
  EXPECT_EQ(order.back(), rawContext);
  EXPECT_EQ(qeltest::liveCount(), 0u);
  EXPECT_TRUE(errorLines().empty());
}

TEST_F(WrapperTest, KeepAliveAndSharedRecords) {
  mxo::MaterialSystem ms(context, nullptr, true);
  mxo::ValueNode inner(ms, QEL_MATERIAL_NODE_CHECKER_TEXTURE);
  void* rawInner = inner.getHandle();
  mxo::ValueNode outer(ms, QEL_MATERIAL_NODE_PASSTHROUGH);
  // Setting a node as an input adds it to the outer node's keep-alive set, which is what the next
  // steps rely on.
  ASSERT_TRUE(outer.setColor(mxo::Value(inner)));
  inner = mxo::ValueNode();
  EXPECT_TRUE(qeltest::isLive(rawInner));  // kept alive by the outer node only
  // Replacing the outer handle drops its record, and with it the last reference to the inner node.
  outer = mxo::ValueNode();
  EXPECT_FALSE(qeltest::isLive(rawInner));

  mxo::Camera camera = context.createCamera();
  void* rawCamera = camera.getHandle();
  // A copy shares the record instead of duplicating the SDK object, so assigning an empty camera
  // to one handle leaves the other working.
  mxo::Camera copy = camera;
  EXPECT_EQ(copy, camera);
  camera = mxo::Camera();
  EXPECT_TRUE(qeltest::isLive(rawCamera));
  // This is now the last handle on the record, so the reset deletes the camera.
  copy.reset();
  EXPECT_FALSE(copy.isValid());
  EXPECT_FALSE(qeltest::isLive(rawCamera));

  // Not owned: released without deleting the SDK object.
  void* raw = nullptr;
  // Created by a direct SDK call so that no wrapper owns it. The false passed below marks the
  // binding as not owned.
  ASSERT_EQ(qelContextCreateMaterialSystem(context.getHandle(), 0, &raw), QEL_SUCCESS);
  { mxo::MaterialSystem bound(context, raw, false); }
  EXPECT_TRUE(qeltest::isLive(raw));
}

TEST_F(WrapperTest, KindTestingConversions) {
  mxo::Shape shape = newMesh();
  // Converting to the wrong kind gives an empty shader with a separate record. Sharing the shape's
  // record would let shader code read it as shader data.
  mxo::Shader fromShape(shape);
  EXPECT_FALSE(fromShape.isValid());
  EXPECT_NE(fromShape.record(), shape.record());

  mxo::MaterialSystem ms(context, nullptr, true);
  mxo::Shader shader = mxo::Shader::createPlain(ms, QEL_MATERIAL_NODE_DIFFUSE);
  // The base handle loses the static type but keeps the shared record, so converting back gives an
  // equal shader with its material type intact.
  mxo::Object base = shader;
  EXPECT_EQ(mxo::Shader(base), shader);
  EXPECT_EQ(mxo::Shader(base).data()->materialType, QEL_MATERIAL_NODE_DIFFUSE);
  EXPECT_EQ(mxo::MaterialSystem(mxo::Object(ms)), ms);
  EXPECT_FALSE(mxo::MaterialSystem(base).isValid());
  EXPECT_STREQ(shader.getTypeName(), "Shader");
  EXPECT_EQ(shader.getContext(), context);
  // A context has no context above it, so this handle is empty and has no record at all.
  EXPECT_FALSE(context.getContext().isValid());
  EXPECT_EQ(context.getContext().record(), nullptr);
}

TEST_F(WrapperTest, ReleaseReportsFailuresAndNeverThrows) {
  mxo::Camera camera = context.createCamera();
  qeltest::injectStatus("qelObjectDelete", QEL_ERROR_OUT_OF_SYSTEM_MEMORY);
  // The assignment releases the old camera, and the delete fails with a critical status. That
  // would throw from checkStatus, but release also runs when handles are destroyed, where an
  // escaping exception would end the program, so it is reported instead.
  EXPECT_NO_THROW(camera = mxo::Camera());
  EXPECT_EQ(errorLines(), std::vector<std::string>{"Tolvane Pelorin (critical): Out of system memory"});
  EXPECT_EQ(runIdle().size(), 1u);  // critical: a dialog

  qeltest::injectStatus("qelObjectDelete", QEL_ERROR_INVALID_OBJECT);
  mxo::Shape shape = newMesh();
  EXPECT_NO_THROW(shape.reset());
  // A non-critical failure takes the same path: it is reported and the reset still completes.
  EXPECT_EQ(errorLines().back(), "Tolvane Pelorin: Invalid object");
}
