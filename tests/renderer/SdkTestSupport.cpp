#include "SdkTestSupport.h"

#include <vector>

void SdkTest::SetUp() {
  qeltest::reset();
  engine = qelRegisterPlugin("libKelvane64.so");
  ASSERT_GE(engine, 0);
  ctx = newContext();
  ASSERT_NE(ctx, nullptr);
  // Drops the calls made by the set-up itself, so a test that reads the log finds its own.
  qeltest::clearCallLog();
}

void SdkTest::TearDown() { qeltest::reset(); }

qel_context SdkTest::newContext() {
  qel_context c = nullptr;
  // Uses the engine id, so the plugin must be registered first.
  EXPECT_EQ(qelCreateContext(QEL_API_VERSION, &engine, 1, QEL_CREATION_FLAGS_ENABLE_CPU, nullptr, nullptr, &c),
            QEL_SUCCESS);
  return c;
}

qel_shape SdkTest::newMesh(qel_context context, std::size_t triangles) {
  std::vector<float> p = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  std::vector<int> idx, counts;
  if (triangles == 0) {
    idx = {0, 1, 2, 3};
    counts = {4};
  } else {
    for (std::size_t i = 0; i < triangles; ++i) {
      // Every triangle repeats the same three corners; 3 triangles give 9 indices over the four
      // shared points.
      idx.insert(idx.end(), {0, 1, 2});
      counts.push_back(3);
    }
  }
  qel_shape mesh = nullptr;
  EXPECT_EQ(qelContextCreateMesh(context, p.data(), 4, 12, nullptr, 0, 0, nullptr, 0, 0, idx.data(), 4, nullptr, 0,
                                 nullptr, 0, counts.data(), counts.size(), &mesh),
            QEL_SUCCESS);
  return mesh;
}

qel_material_system SdkTest::newMaterialSystem(qel_context context) {
  qel_material_system ms = nullptr;
  EXPECT_EQ(qelContextCreateMaterialSystem(context, 0, &ms), QEL_SUCCESS);
  return ms;
}

qel_material_node SdkTest::newNode(qel_material_system system, qel_uint type) {
  qel_material_node n = nullptr;
  EXPECT_EQ(qelMaterialSystemCreateNode(system, type, &n), QEL_SUCCESS);
  return n;
}
