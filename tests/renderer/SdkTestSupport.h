#pragma once
// A fixture with a fresh stand-in, the engine registered and one context.

#include <gtest/gtest.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>
#include <TolvanePelorin/qelx.h>

class SdkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new context on the CPU.
  qel_context newContext();
  // A quad mesh (one face of four vertices) or a mesh of n triangles.
  qel_shape newMesh(qel_context context, std::size_t triangles = 0);
  qel_material_system newMaterialSystem(qel_context context);
  qel_material_node newNode(qel_material_system system, qel_uint type);

  qel_int engine = -1;
  qel_context ctx = nullptr;
};
