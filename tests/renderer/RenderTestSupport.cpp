/*
 * Sets up a small scene through the C API, renders it and copies the pixels back for tests to
 * compare. The builders attach their shapes and lights to the scene made in SetUp, so rendering
 * picks them up without further calls. Control runs from setOutputs, which binds one frame buffer
 * per AOV, to render, which fills them, and on to raw or resolved, which find a buffer by its AOV.
 * Those readers size their data from the width and height kept by setOutputs, so it has to come
 * first.
 */
#include "RenderTestSupport.h"

#include <cmath>

void RenderTest::SetUp() {
  // Makes ctx, which the calls below use.
  SdkTest::SetUp();
  ASSERT_EQ(qelContextCreateScene(ctx, &scene), QEL_SUCCESS);
  ASSERT_EQ(qelContextSetScene(ctx, scene), QEL_SUCCESS);
  ASSERT_EQ(qelContextCreateCamera(ctx, &camera), QEL_SUCCESS);
  ASSERT_EQ(qelSceneSetCamera(scene, camera), QEL_SUCCESS);
  // The sensor is square, so a perspective view spans the same angle both ways: 2 * atan(18 / 50),
  // about 39.6 degrees.
  ASSERT_EQ(qelCameraSetSensorSize(camera, 36, 36), QEL_SUCCESS);
  ASSERT_EQ(qelCameraSetFocalLength(camera, 50), QEL_SUCCESS);
  materials = newMaterialSystem(ctx);
  ASSERT_EQ(qelContextSetParameter1u(ctx, "imagefilter.type", 1), QEL_SUCCESS);
  // A box of radius 0.5 is one pixel wide, which keeps a sample from spreading to neighbouring
  // pixels.
  ASSERT_EQ(qelContextSetParameter1f(ctx, "imagefilter.box.radius", 0.5f), QEL_SUCCESS);
  ASSERT_EQ(qelContextSetParameter1u(ctx, "aasamples", 4), QEL_SUCCESS);
  ASSERT_EQ(qelContextSetParameter1u(ctx, "maxRecursion", 4), QEL_SUCCESS);
}

void RenderTest::setOutputs(const std::vector<qel_uint>& aovs, qel_uint w, qel_uint h) {
  width = w;
  height = h;
  outputs.clear();
  for (qel_uint aov : aovs) {
    qel_framebuffer fb = nullptr;
    qel_framebuffer_desc desc{w, h};
    // A failed ASSERT returns from this helper alone; the test body goes on with the outputs bound
    // so far.
    ASSERT_EQ(qelContextCreateFrameBuffer(ctx, qel_framebuffer_format{4, QEL_COMPONENT_TYPE_FLOAT32}, &desc, &fb),
              QEL_SUCCESS);
    ASSERT_EQ(qelContextSetAOV(ctx, aov, fb), QEL_SUCCESS);
    outputs.emplace_back(aov, fb);
  }
}

void RenderTest::clearOutputs() {
  for (auto& [aov, fb] : outputs) ASSERT_EQ(qelFrameBufferClear(fb), QEL_SUCCESS);
}

void RenderTest::render(int passes) {
  for (int i = 0; i < passes; ++i) ASSERT_EQ(qelContextRender(ctx), QEL_SUCCESS);
}

std::vector<float> RenderTest::raw(qel_uint aov) {
  for (auto& [a, fb] : outputs) {
    if (a != aov) continue;
    // Widening to size_t before multiplying keeps the product out of 32-bit arithmetic. A 64 x 64
    // output takes 16384 floats, passed below as 65536 bytes.
    std::vector<float> data(std::size_t(width) * height * 4);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(qelFrameBufferGetInfo(fb, QEL_FRAMEBUFFER_DATA, data.size() * 4, data.data(), nullptr), QEL_SUCCESS);
    return data;
  }
  // An AOV that setOutputs did not bind fails the test and gives an empty frame, which must not be
  // passed to at, as that indexes unchecked.
  ADD_FAILURE() << "no output " << aov;
  return {};
}

std::vector<float> RenderTest::resolved(qel_uint aov) {
  for (auto& [a, fb] : outputs) {
    if (a != aov) continue;
    // The resolve goes to a temporary buffer of the same size, so the accumulated output stays as
    // it was and rendering can go on.
    qel_framebuffer dst = nullptr;
    qel_framebuffer_desc desc{width, height};
    EXPECT_EQ(qelContextCreateFrameBuffer(ctx, qel_framebuffer_format{4, QEL_COMPONENT_TYPE_FLOAT32}, &desc, &dst),
              QEL_SUCCESS);
    EXPECT_EQ(qelContextResolveFrameBuffer(ctx, fb, dst, QEL_FALSE), QEL_SUCCESS);
    std::vector<float> data(std::size_t(width) * height * 4);
    EXPECT_EQ(qelFrameBufferGetInfo(dst, QEL_FRAMEBUFFER_DATA, data.size() * 4, data.data(), nullptr), QEL_SUCCESS);
    qelObjectDelete(dst);
    return data;
  }
  ADD_FAILURE() << "no output " << aov;
  return {};
}

void RenderTest::lookAt(float ex, float ey, float ez, float ax, float ay, float az, float ux, float uy, float uz) {
  ASSERT_EQ(qelCameraLookAt(camera, ex, ey, ez, ax, ay, az, ux, uy, uz), QEL_SUCCESS);
}

// Builds a grid of rings + 1 rows from pole to pole with segments + 1 vertices each. The default
// of 24 rings gives 25 * 49 = 1225 vertices and 2304 triangles. The count of rings is a divisor
// and must be at least 2 to enclose a volume.
qel_shape RenderTest::addSphere(float cx, float cy, float cz, float radius, qel_material_node material, int rings) {
  const float pi = 3.14159265358979f;
  int segments = 2 * rings;
  std::vector<float> p, n;
  std::vector<int> idx, counts;
  for (int i = 0; i <= rings; ++i) {
    float theta = pi * i / rings;
    // The last column repeats the first at phi = 2 pi, so the quads at the seam need no
    // wrap-around of indices.
    for (int j = 0; j <= segments; ++j) {
      float phi = 2 * pi * j / segments;
      float x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
      p.insert(p.end(), {cx + radius * x, cy + radius * y, cz + radius * z});
      n.insert(n.end(), {x, y, z});
    }
  }
  int row = segments + 1;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      // With 24 rings a row is 49 long: i = 1, j = 0 gives a = 49, b = 50, c = 98, d = 99. At the
      // poles two corners meet, so one triangle of the quad collapses there.
      int a = i * row + j, b = a + 1, c = a + row, d = c + 1;
      // Counter-clockwise seen from outside.
      idx.insert(idx.end(), {a, b, d, a, d, c});
      counts.insert(counts.end(), {3, 3});
    }
  qel_shape mesh = nullptr;
  // Positions and normals are stored in step, so the same indices serve both.
  EXPECT_EQ(qelContextCreateMesh(ctx, p.data(), p.size() / 3, 12, n.data(), n.size() / 3, 12, nullptr, 0, 0,
                                 idx.data(), 4, idx.data(), 4, nullptr, 0, counts.data(), counts.size(), &mesh),
            QEL_SUCCESS);
  if (material) {
    EXPECT_EQ(qelShapeSetMaterial(mesh, material), QEL_SUCCESS);
  }
  EXPECT_EQ(qelSceneAttachShape(scene, mesh), QEL_SUCCESS);
  return mesh;
}

qel_shape RenderTest::addQuad(float cx, float cy, float cz, int axis, float sign, float half,
                              qel_material_node material) {
  // Two in-plane axes u, v with u x v = the normal.
  int ua = (axis + 1) % 3, va = (axis + 2) % 3;
  // Axis is 0 to 2. Sign must be +1 or -1, since it scales both the normal and the extent along v.
  float c[3] = {cx, cy, cz};
  std::vector<float> p;
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& k : corners) {
    float q[3] = {c[0], c[1], c[2]};
    q[ua] += k[0] * half;
    // Mirroring v alone turns the winding together with the normal. Axis 1, sign -1, half 2 about
    // the origin puts the first corner at z = -2, x = 2.
    q[va] += k[1] * half * sign;
    p.insert(p.end(), {q[0], q[1], q[2]});
  }
  float normal[3] = {0, 0, 0};
  normal[axis] = sign;
  std::vector<float> n = {normal[0], normal[1], normal[2]};
  std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 1};
  // The zeros in nidx point all six corners at the single normal.
  std::vector<int> idx = {0, 1, 2, 0, 2, 3}, nidx(6, 0), counts = {3, 3};
  qel_shape mesh = nullptr;
  EXPECT_EQ(qelContextCreateMesh(ctx, p.data(), 4, 12, n.data(), 1, 12, uv.data(), 4, 8, idx.data(), 4, nidx.data(),
                                 4, idx.data(), 4, counts.data(), 2, &mesh),
            QEL_SUCCESS);
  if (material) {
    EXPECT_EQ(qelShapeSetMaterial(mesh, material), QEL_SUCCESS);
  }
  EXPECT_EQ(qelSceneAttachShape(scene, mesh), QEL_SUCCESS);
  return mesh;
}

qel_material_node RenderTest::diffuse(float r, float g, float b) {
  qel_material_node node = newNode(materials, QEL_MATERIAL_NODE_DIFFUSE);
  EXPECT_EQ(qelMaterialNodeSetInputF(node, "color", r, g, b, 1), QEL_SUCCESS);
  return node;
}

qel_light RenderTest::addEnvironment(float r, float g, float b) {
  float pixel[3] = {r, g, b};
  // One pixel covers all directions. A row holds three floats, hence 12 bytes.
  qel_image_desc desc{1, 1, 1, 12, 12};
  qel_image image = nullptr;
  EXPECT_EQ(qelContextCreateImage(ctx, qel_image_format{3, QEL_COMPONENT_TYPE_FLOAT32}, &desc, pixel, &image),
            QEL_SUCCESS);
  qel_light env = nullptr;
  EXPECT_EQ(qelContextCreateEnvironmentLight(ctx, &env), QEL_SUCCESS);
  EXPECT_EQ(qelEnvironmentLightSetImage(env, image), QEL_SUCCESS);
  EXPECT_EQ(qelSceneAttachLight(scene, env), QEL_SUCCESS);
  return env;
}

qel_light RenderTest::addPointLight(float x, float y, float z, float power) {
  qel_light light = nullptr;
  EXPECT_EQ(qelContextCreatePointLight(ctx, &light), QEL_SUCCESS);
  // The translation sits in elements 12 to 14 after an identity, so the light is moved without
  // rotation or scale.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  EXPECT_EQ(qelLightSetTransform(light, QEL_FALSE, m), QEL_SUCCESS);
  EXPECT_EQ(qelPointLightSetRadiantPower3f(light, power, power, power), QEL_SUCCESS);
  EXPECT_EQ(qelSceneAttachLight(scene, light), QEL_SUCCESS);
  return light;
}
