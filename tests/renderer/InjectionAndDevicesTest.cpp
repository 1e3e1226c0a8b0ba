// Injected statuses, the call log, engine registration and the devices that
// context creation accepts.

#include <string>
#include <thread>
#include <vector>

#include "SdkTestSupport.h"

// Exercises the test hooks around the API, together with the choice of engine and device. A test
// first sets the hooks through qeltest calls, then makes ordinary API calls and checks their
// statuses, the call log, the live-object counts or the reported names. Hook settings carry over
// from one call to the next until they run out, are cleared or are replaced, so the order of steps
// within a test matters. The last test uses one context and one scene from two threads at once.
TEST_F(SdkTest, InjectedStatusHitsTheChosenCalls) {
  // The last two arguments are the first call to hit and how many to hit. With 2 and 2, calls two
  // and three fail while one and four go through.
  qeltest::injectStatus("qelContextCreateScene", QEL_ERROR_OUT_OF_VIDEO_MEMORY, 2, 2);
  qel_scene s[4] = {nullptr, nullptr, nullptr, nullptr};
  s[1] = reinterpret_cast<qel_scene>(0x10);  // cleared by the failing call
  EXPECT_EQ(qelContextCreateScene(ctx, &s[0]), QEL_SUCCESS);
  EXPECT_EQ(qelContextCreateScene(ctx, &s[1]), QEL_ERROR_OUT_OF_VIDEO_MEMORY);
  EXPECT_EQ(qelContextCreateScene(ctx, &s[2]), QEL_ERROR_OUT_OF_VIDEO_MEMORY);
  EXPECT_EQ(qelContextCreateScene(ctx, &s[3]), QEL_SUCCESS);
  EXPECT_EQ(s[1], nullptr);
  EXPECT_EQ(s[2], nullptr);
  // An injected failure creates nothing, so four calls leave two scenes.
  EXPECT_EQ(qeltest::liveCount("Scene"), 2u);

  // The log holds just the four scene calls, so the calls that set up the fixture's context are
  // not in it. Its index starts at 0, which makes log[1] the second call.
  std::vector<qeltest::Call> log = qeltest::callLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1].function, "qelContextCreateScene");
  EXPECT_EQ(log[1].status, QEL_ERROR_OUT_OF_VIDEO_MEMORY);
  EXPECT_TRUE(log[1].injected);
  EXPECT_FALSE(log[3].injected);

  // times 0: every call until cleared.
  qeltest::injectStatus("qelShapeSetVisibility", QEL_ERROR_INVALID_PARAMETER, 1, 0);
  qel_shape mesh = newMesh(ctx);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(qelShapeSetVisibility(mesh, QEL_TRUE), QEL_ERROR_INVALID_PARAMETER);
  qeltest::clearInjections();
  EXPECT_EQ(qelShapeSetVisibility(mesh, QEL_TRUE), QEL_SUCCESS);
  // Refused calls are counted as well: three injected failures and one success make 4.
  EXPECT_EQ(qeltest::callCount("qelShapeSetVisibility"), 4u);
}

TEST_F(SdkTest, EngineRegistration) {
  EXPECT_EQ(qelRegisterPlugin("libKelvane64.so"), engine);  // the same library, the same id
  // Registration returns the id itself, not a status, so failure is the value -1.
  EXPECT_EQ(qelRegisterPlugin("libNoSuchEngine.so"), -1);
  EXPECT_EQ(qelRegisterPlugin("libQelSupport64.so"), -1);  // a library, but no engine
  EXPECT_EQ(qelRegisterPlugin(nullptr), -1);
  qel_context c = nullptr;
  qel_int unknown = engine + 7;
  EXPECT_EQ(qelCreateContext(QEL_API_VERSION, &unknown, 1, QEL_CREATION_FLAGS_ENABLE_CPU, nullptr, nullptr, &c),
            QEL_ERROR_INVALID_PARAMETER);
  // The engine id is valid here; the count of 0 is what makes the call fail.
  EXPECT_EQ(qelCreateContext(QEL_API_VERSION, &engine, 0, QEL_CREATION_FLAGS_ENABLE_CPU, nullptr, nullptr, &c),
            QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelCreateContext(0x10028100, &engine, 1, QEL_CREATION_FLAGS_ENABLE_CPU, nullptr, nullptr, &c),
            QEL_ERROR_INVALID_API_VERSION);
  EXPECT_EQ(c, nullptr);
}

TEST_F(SdkTest, ContextCreationAcceptsOnlyTheConfiguredDevices) {
  auto create = [&](qel_uint flags, qel_context* out) {
    return qelCreateContext(QEL_API_VERSION, &engine, 1, flags, nullptr, nullptr, out);
  };
  qel_context c = nullptr;
  // By default only the CPU.
  EXPECT_EQ(create(QEL_CREATION_FLAGS_ENABLE_GPU0, &c), QEL_ERROR_UNSUPPORTED);
  // One device that is not accepted refuses the whole set, even though the CPU alone would do.
  EXPECT_EQ(create(QEL_CREATION_FLAGS_ENABLE_GPU0 | QEL_CREATION_FLAGS_ENABLE_CPU, &c), QEL_ERROR_UNSUPPORTED);
  // The interop flag names no device, so it passes alongside the CPU.
  EXPECT_EQ(create(QEL_CREATION_FLAGS_ENABLE_CPU | QEL_CREATION_FLAGS_ENABLE_GL_INTEROP, &c), QEL_SUCCESS);
  // No device at all, and a bit that is no known flag, are invalid parameters. That differs from a
  // known device that is merely not accepted, which is unsupported.
  EXPECT_EQ(create(0, &c), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(create(0x400, &c), QEL_ERROR_INVALID_PARAMETER);

  // Configuring a device with success makes it accepted under the given name. Any other status, as
  // on the next line, becomes the result of creating a context on it.
  qeltest::setDevice(QEL_CREATION_FLAGS_ENABLE_GPU1, QEL_SUCCESS, "Test Card 9000");
  qeltest::setDevice(QEL_CREATION_FLAGS_ENABLE_GPU2, QEL_ERROR_OUT_OF_VIDEO_MEMORY, "Broken Card");
  ASSERT_EQ(create(QEL_CREATION_FLAGS_ENABLE_GPU1, &c), QEL_SUCCESS);
  // A buffer larger than needed is fine: the name takes 14 characters and a terminator out of 64
  // bytes.
  std::vector<char> name(64);
  ASSERT_EQ(qelContextGetInfo(c, QEL_CONTEXT_GPU1_NAME, name.size(), name.data(), nullptr), QEL_SUCCESS);
  EXPECT_EQ(std::string(name.data()), "Test Card 9000");
  EXPECT_EQ(create(QEL_CREATION_FLAGS_ENABLE_GPU2, &c), QEL_ERROR_OUT_OF_VIDEO_MEMORY);

  // This replaces the accepted set instead of adding to it, so the CPU is now refused.
  qeltest::acceptDevices(QEL_CREATION_FLAGS_ENABLE_GPU0);
  EXPECT_EQ(create(QEL_CREATION_FLAGS_ENABLE_CPU, &c), QEL_ERROR_UNSUPPORTED);
  EXPECT_EQ(create(QEL_CREATION_FLAGS_ENABLE_GPU0, &c), QEL_SUCCESS);
  // The reset brings back the CPU-only default, and the flag that worked one line earlier fails
  // again.
  qeltest::reset();
  EXPECT_EQ(create(QEL_CREATION_FLAGS_ENABLE_GPU0, &c), QEL_ERROR_UNSUPPORTED);
}

TEST_F(SdkTest, CallsFromSeveralThreadsAreSerialised) {
  qel_scene scene = nullptr;
  ASSERT_EQ(qelContextCreateScene(ctx, &scene), QEL_SUCCESS);
  // Both threads share the scene and the context, but each works on its own mesh. The loop does
  // not compare the statuses of attach, detach and delete; the totals are judged once both threads
  // have joined.
  auto work = [&] {
    for (int i = 0; i < 200; ++i) {
      qel_shape mesh = newMesh(ctx);
      qelSceneAttachShape(scene, mesh);
      qelSceneDetachShape(scene, mesh);
      qelObjectDelete(mesh);
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(qeltest::liveCount("Mesh"), 0u);
  // Starting at 1 means that the expected 0 has to be written by the query.
  std::size_t shapes = 1;
  ASSERT_EQ(qelSceneGetInfo(scene, QEL_SCENE_SHAPE_COUNT, 8, &shapes, nullptr), QEL_SUCCESS);
  EXPECT_EQ(shapes, 0u);
}
