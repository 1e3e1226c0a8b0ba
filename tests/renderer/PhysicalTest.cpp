// Renders that check the engine against what physics or geometry says they
// must show.

#include <cmath>
#include <cstring>

#include "RenderTestSupport.h"

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

// A sphere in a uniform environment of radiance 1 shows its albedo: a
// convex diffuse body never sees itself, and a lossless dielectric or an
// ideal conductor (Fresnel off) keeps all the light (the rough ones lose a
// little to the single-scattering microfacet model).
TEST_F(RenderTest, WhiteFurnaceShowsTheAlbedo) {
  struct Case {
    const char* name;
    qel_uint type;
    float roughness, ior, expected, tolerance;
  };
  const Case cases[] = {
      {"diffuse", QEL_MATERIAL_NODE_DIFFUSE, 0, 0, 0.8f, 0.02f},
      {"glass", QEL_MATERIAL_NODE_REFRACTION, 0, 1.5f, 1.0f, 0.03f},
      {"rough glass", QEL_MATERIAL_NODE_MICROFACET_REFRACTION, 0.3f, 1.5f, 0.96f, 0.03f},
      {"rough conductor", QEL_MATERIAL_NODE_MICROFACET, 0.3f, 1.0f, 0.98f, 0.03f},
  };
  addEnvironment(1, 1, 1);
  lookAt(0, 0, 5, 0, 0, 0);
  ASSERT_EQ(qelContextSetParameter1u(ctx, "aasamples", 16), QEL_SUCCESS);
  ASSERT_EQ(qelContextSetParameter1u(ctx, "maxRecursion", 12), QEL_SUCCESS);
  setOutputs({QEL_AOV_COLOR, QEL_AOV_OPACITY}, 16, 16);
  qel_shape sphere = nullptr;
  for (const Case& c : cases) {
    if (sphere) {
      ASSERT_EQ(qelObjectDelete(sphere), QEL_SUCCESS);
    }
    qel_material_node m = newNode(materials, c.type);
    float albedo = c.type == QEL_MATERIAL_NODE_DIFFUSE ? 0.8f : 1.0f;
    ASSERT_EQ(qelMaterialNodeSetInputF(m, "color", albedo, albedo, albedo, 1), QEL_SUCCESS);
    if (c.type != QEL_MATERIAL_NODE_DIFFUSE) {
      ASSERT_EQ(qelMaterialNodeSetInputF(m, "roughness", c.roughness, c.roughness, c.roughness, c.roughness),
                QEL_SUCCESS);
      ASSERT_EQ(qelMaterialNodeSetInputF(m, "ior", c.ior, c.ior, c.ior, c.ior), QEL_SUCCESS);
    }
    sphere = addSphere(0, 0, 0, 1, m);
    clearOutputs();
    render(4);
    std::vector<float> color = resolved(QEL_AOV_COLOR), opacity = resolved(QEL_AOV_OPACITY);
    double sum = 0;
    int inside = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const float* px = at(color, x, y);
        float o = at(opacity, x, y)[0];
        if (o == 0) {
          EXPECT_FLOAT_EQ(px[0], 1.0f) << c.name << " " << x << "," << y;  // the environment itself
        } else if (o == 1) {
          if (c.type == QEL_MATERIAL_NODE_DIFFUSE) {
            EXPECT_NEAR(px[0], 0.8f, 0.1f) << x << "," << y;
          }
          sum += px[0];
          ++inside;
        }
      }
    ASSERT_GT(inside, 20) << c.name;
    EXPECT_NEAR(sum / inside, c.expected, c.tolerance) << c.name;
  }
}

// Radiance of a diffuse plane under a point light of power P at height d:
// albedo / pi * P / (4 pi d^2).
TEST_F(RenderTest, PointLightFallsOffWithTheSquareOfTheDistance) {
  addQuad(0, 0, 0, 2, 1, 50, diffuse(0.5f, 0.5f, 0.5f));
  qel_light light = addPointLight(0, 0, 1, 100);
  ASSERT_EQ(qelCameraSetMode(camera, QEL_CAMERA_MODE_ORTHOGRAPHIC), QEL_SUCCESS);
  ASSERT_EQ(qelCameraSetOrthoWidth(camera, 0.01f), QEL_SUCCESS);
  ASSERT_EQ(qelCameraSetOrthoHeight(camera, 0.01f), QEL_SUCCESS);
  lookAt(0, 0, 10, 0, 0, 0);
  setOutputs({QEL_AOV_COLOR}, 4, 4);
  float values[2];
  for (int k = 0; k < 2; ++k) {
    float d = k == 0 ? 1.0f : 2.0f;
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, d, 1};
    ASSERT_EQ(qelLightSetTransform(light, QEL_FALSE, m), QEL_SUCCESS);
    clearOutputs();
    render(1);
    values[k] = at(resolved(QEL_AOV_COLOR), 1, 1)[0];
    EXPECT_NEAR(values[k], 0.5f / kPi * 100 / (4 * kPi * d * d), 1e-3f * values[k]) << d;
  }
  EXPECT_NEAR(values[0] / values[1], 4.0f, 0.01f);
}

TEST_F(RenderTest, DepthIsTheDistanceFromTheCamera) {
  addQuad(0, 0, -5, 2, 1, 20, diffuse(0.5f, 0.5f, 0.5f));
  lookAt(0, 0, 0, 0, 0, -1);
  ASSERT_EQ(qelContextSetParameter1u(ctx, "aasamples", 1), QEL_SUCCESS);
  ASSERT_EQ(qelContextSetParameter1f(ctx, "imagefilter.box.radius", 0.01f), QEL_SUCCESS);
  setOutputs({QEL_AOV_DEPTH}, 8, 8);
  render(1);
  std::vector<float> depth = resolved(QEL_AOV_DEPTH);
  // 50 mm lens on a 36 mm sensor: the pixel centre's direction.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      float sx = ((x + 0.5f) / 8 * 2 - 1) * 18, sy = ((y + 0.5f) / 8 * 2 - 1) * 18;
      float expected = 5 * std::sqrt(50 * 50 + sx * sx + sy * sy) / 50;
      EXPECT_NEAR(at(depth, x, y)[0], expected, 2e-3f * expected) << x << "," << y;
    }
}

// Two quads side by side, facing the camera at different angles: the normal
// outputs hold each quad's normal and the id outputs whole numbers, even on
// pixels that straddle both.
TEST_F(RenderTest, NormalsAndIdsAreExact) {
  qel_material_node grey = diffuse(0.5f, 0.5f, 0.5f);
  addQuad(-1, 0, 0, 2, 1, 1, grey);                   // object 1, normal +Z
  qel_shape right = addQuad(1, 0, 0, 0, 1, 1, grey);  // object 2: in the YZ plane, normal +X
  float turn[16] = {0.70710678f, 0, 0.70710678f, 0, 0, 1, 0, 0, -0.70710678f, 0, 0.70710678f, 0, 1, 0, 0, 1};
  // The x-facing quad turned 45 degrees about Y about its own centre.
  float m[16] = {turn[0], turn[1], turn[2], 0, turn[4], turn[5], turn[6], 0, turn[8], turn[9], turn[10], 0,
                 1 - (1 * turn[0]), 0, -(1 * turn[2]), 1};
  ASSERT_EQ(qelShapeSetTransform(right, QEL_FALSE, m), QEL_SUCCESS);
  lookAt(0, 0, 6, 0, 0, 0);
  setOutputs({QEL_AOV_GEOMETRIC_NORMAL, QEL_AOV_SHADING_NORMAL, QEL_AOV_OBJECT_ID, QEL_AOV_OBJECT_GROUP_ID}, 24, 24);
  render(2);
  std::vector<float> ng = resolved(QEL_AOV_GEOMETRIC_NORMAL), ns = resolved(QEL_AOV_SHADING_NORMAL);
  std::vector<float> ids = resolved(QEL_AOV_OBJECT_ID), groups = resolved(QEL_AOV_OBJECT_GROUP_ID);
  int seen[3] = {0, 0, 0};
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      float id = at(ids, x, y)[0];
      EXPECT_EQ(id, std::floor(id)) << x << "," << y;
      EXPECT_EQ(at(groups, x, y)[0], id);  // each quad is its own mesh
      if (id == 1 || id == 2) ++seen[static_cast<int>(id)];
    }
  EXPECT_GT(seen[1], 20);
  EXPECT_GT(seen[2], 20);
  // Pixels well inside each quad.
  const float* a = at(ng, 4, 12);
  EXPECT_FLOAT_EQ(a[0], 0);
  EXPECT_FLOAT_EQ(a[2], 1);
  EXPECT_EQ(at(ids, 4, 12)[0], 1.0f);
  const float* b = at(ng, 19, 12);
  EXPECT_NEAR(b[0], 0.70710678f, 1e-6f);
  EXPECT_NEAR(b[2], 0.70710678f, 1e-6f);
  EXPECT_NEAR(at(ns, 19, 12)[0], 0.70710678f, 1e-6f);
  EXPECT_EQ(at(ids, 19, 12)[0], 2.0f);
  EXPECT_EQ(at(ids, 0, 0)[0], 0.0f);  // nothing there
}

TEST_F(RenderTest, ATileRendersAsTheFullImageDoes) {
  addSphere(0, 0, 0, 1, diffuse(0.7f, 0.5f, 0.3f));
  addEnvironment(0.5f, 0.6f, 0.7f);
  addPointLight(2, 3, 3, 200);
  lookAt(0, 0, 4, 0, 0, 0);
  setOutputs({QEL_AOV_COLOR, QEL_AOV_DEPTH}, 20, 16);
  render(2);
  std::vector<float> full = raw(QEL_AOV_COLOR), fullDepth = raw(QEL_AOV_DEPTH);
  clearOutputs();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(qelContextRenderTile(ctx, 5, 12, 3, 9), QEL_SUCCESS);
  std::vector<float> tile = raw(QEL_AOV_COLOR), tileDepth = raw(QEL_AOV_DEPTH);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) {
      bool inside = x >= 5 && x <= 12 && y >= 3 && y <= 9;
      if (inside) {
        EXPECT_EQ(std::memcmp(at(full, x, y), at(tile, x, y), 16), 0) << x << "," << y;
        EXPECT_EQ(std::memcmp(at(fullDepth, x, y), at(tileDepth, x, y), 16), 0) << x << "," << y;
      } else {
        EXPECT_EQ(at(tile, x, y)[3], 0.0f) << x << "," << y;
      }
    }
  EXPECT_EQ(qelContextRenderTile(ctx, 0, 21, 0, 4), QEL_ERROR_INVALID_PARAMETER);
}

TEST_F(RenderTest, TheSameSeedGivesTheSameBitsOnAnyThreadCount) {
  addEnvironment(0.3f, 0.4f, 0.5f);
  addPointLight(1, 3, 2, 150);
  lookAt(0, 1, 5, 0, 0, 0);
  setOutputs({QEL_AOV_COLOR, QEL_AOV_SHADING_NORMAL}, 24, 24);
  std::vector<qel_shape> shapes;
  // Every run makes its meshes anew, so their structures are built on that
  // run's threads too.
  auto renderWith = [&](qel_uint threads, qel_uint seed) {
    for (qel_shape s : shapes) EXPECT_EQ(qelObjectDelete(s), QEL_SUCCESS);
    EXPECT_EQ(qelContextSetParameter1u(ctx, "threadlimit", threads), QEL_SUCCESS);
    EXPECT_EQ(qelContextSetParameter1u(ctx, "randseed", seed), QEL_SUCCESS);
    shapes = {addSphere(0, 0, 0, 1, diffuse(0.7f, 0.7f, 0.7f)), addQuad(0, -1, 0, 1, 1, 5, diffuse(0.4f, 0.4f, 0.4f))};
    clearOutputs();
    render(2);
    std::vector<float> out = raw(QEL_AOV_COLOR);
    std::vector<float> n = raw(QEL_AOV_SHADING_NORMAL);
    out.insert(out.end(), n.begin(), n.end());
    return out;
  };
  std::vector<float> one = renderWith(1, 7), again = renderWith(1, 7), four = renderWith(4, 7);
  std::vector<float> all = renderWith(0, 7), other = renderWith(4, 8);
  ASSERT_EQ(one.size(), four.size());
  EXPECT_EQ(std::memcmp(one.data(), again.data(), one.size() * 4), 0);
  EXPECT_EQ(std::memcmp(one.data(), four.data(), one.size() * 4), 0);
  EXPECT_EQ(std::memcmp(one.data(), all.data(), one.size() * 4), 0);
  EXPECT_NE(std::memcmp(one.data(), other.data(), one.size() * 4), 0);
}

// The render modes: a floor lit by a point light behind a wall.
TEST_F(RenderTest, RenderModesShowWhatTheyName) {
  addQuad(0, 0, 0, 1, 1, 5, diffuse(0.5f, 0.5f, 0.5f));
  addQuad(0, 1, 0, 1, -1, 0.5f, diffuse(0.5f, 0.5f, 0.5f));  // a small roof over the middle, facing down
  addPointLight(0, 2, 0, 100);
  ASSERT_EQ(qelCameraSetMode(camera, QEL_CAMERA_MODE_ORTHOGRAPHIC), QEL_SUCCESS);
  ASSERT_EQ(qelCameraSetOrthoWidth(camera, 4), QEL_SUCCESS);
  ASSERT_EQ(qelCameraSetOrthoHeight(camera, 4), QEL_SUCCESS);
  lookAt(3, 3, 0, 0, 0, 0);
  setOutputs({QEL_AOV_COLOR}, 12, 12);
  auto renderMode = [&](qel_uint mode) {
    EXPECT_EQ(qelContextSetParameter1u(ctx, "rendermode", mode), QEL_SUCCESS);
    clearOutputs();
    render(1);
    return raw(QEL_AOV_COLOR);
  };
  std::vector<float> gi = renderMode(1), direct = renderMode(2), noShadow = renderMode(3), wire = renderMode(4);
  std::vector<float> normal = renderMode(7), ao = renderMode(9), unknown = renderMode(42);
  // Modes the engine does not have render as global illumination.
  EXPECT_EQ(wire, gi);
  EXPECT_EQ(unknown, gi);
  double sumDirect = 0, sumGi = 0, sumNoShadow = 0;
  for (std::size_t i = 0; i < gi.size(); i += 4) {
    sumGi += gi[i];
    sumDirect += direct[i];
    sumNoShadow += noShadow[i];
    EXPECT_GE(ao[i], 0.0f);
    EXPECT_LE(ao[i], ao[i + 3]);
  }
  // Without shadows the floor under the roof is lit; global illumination
  // adds the light bounced between floor and roof to the direct light.
  EXPECT_GT(sumNoShadow, sumDirect);
  EXPECT_GT(sumGi, sumDirect);
  // The normal view shows the floor's +Y as (0.5, 1, 0.5).
  bool sawFloor = false;
  for (std::size_t i = 0; i < normal.size(); i += 4) {
    float w = normal[i + 3];
    if (std::fabs(normal[i + 1] / w - 1) < 1e-5f) {
      EXPECT_NEAR(normal[i] / w, 0.5f, 1e-5f);
      sawFloor = true;
    }
  }
  EXPECT_TRUE(sawFloor);
}
