// The material swatches' scene: the unit sphere's counts and normals, and
// the swatch camera's and light's settings.
#include <cmath>
#include <limits>

#include "LightingFixture.h"
#include "context/MarloxLight.h"
#include "context/MarloxMesh.h"
#include "context/SwatchSphere.h"

using SwatchSceneTest = LightingTest;

// The counts fit a grid of 20 segments and 20 rows. 19 rings of 20 plus two poles give 382
// positions, 18 rows of 20 quads give 360, and a fan of 20 triangles at each pole gives 40.
// Texture coordinates repeat along the seam and at the poles: 19 x 21 + 2 x 20 = 439.
TEST_F(SwatchSceneTest, TheSphereHasItsCountsAndNearlyRadialNormals) {
  const SwatchSphereGeometry& s = swatchSphereGeometry();
  EXPECT_EQ(s.positions.size(), 382u * 3);
  EXPECT_EQ(s.normals.size(), 382u * 3);
  EXPECT_EQ(s.texcoords.size(), 439u * 2);
  std::size_t quads = 0, triangles = 0, corners = 0;
  for (int size : s.faceSizes) {
    quads += size == 4;
    triangles += size == 3;
    // A face of any other size adds to this sum alone, so 360 x 4 + 40 x 3 = 1560 also proves that
    // there are no such faces.
    corners += static_cast<std::size_t>(size);
  }
  EXPECT_EQ(quads, 360u);
  EXPECT_EQ(triangles, 40u);
  EXPECT_EQ(corners, 1560u);
  EXPECT_EQ(s.positionIndices.size(), 1560u);
  EXPECT_EQ(s.texcoordIndices.size(), 1560u);
  // Poles, and every normal within 3 degrees of its position's direction.
  EXPECT_EQ(s.positions[380 * 3 + 1], -1.0f);
  EXPECT_EQ(s.positions[381 * 3 + 1], 1.0f);
  const double limit = std::cos(3.0 * 3.14159265358979323846 / 180.0);
  for (std::size_t v = 0; v < 382; ++v) {
    double dot = 0, lp = 0, ln = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      dot += s.positions[3 * v + k] * s.normals[3 * v + k];
      lp += s.positions[3 * v + k] * s.positions[3 * v + k];
      ln += s.normals[3 * v + k] * s.normals[3 * v + k];
    }
    // Dividing by both lengths leaves the cosine of the angle, so neither vector has to be exactly
    // of unit length. The cosine falls as the angle grows, hence at least cos 3 degrees, about
    // 0.9986.
    EXPECT_GE(dot / std::sqrt(lp * ln), limit) << v;
  }
  // Counter-clockwise from outside: the first quad's normal points out.
  const auto p = [&](int i, int k) { return static_cast<double>(s.positions[3 * static_cast<std::size_t>(i) + k]); };
  const int a = s.positionIndices[0], b = s.positionIndices[1], c = s.positionIndices[2];
  const double e1[3] = {p(b, 0) - p(a, 0), p(b, 1) - p(a, 1), p(b, 2) - p(a, 2)};
  const double e2[3] = {p(c, 0) - p(a, 0), p(c, 1) - p(a, 1), p(c, 2) - p(a, 2)};
  const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  // The sphere is centred on the origin, so a corner's position doubles as the outward direction
  // there. Swapping two corners of the face would flip the sign.
  EXPECT_GT(n[0] * p(a, 0) + n[1] * p(a, 1) + n[2] * p(a, 2), 0.0);
}

TEST_F(SwatchSceneTest, TheCameraAndTheLightOfTheSwatchScene) {
  ASSERT_TRUE(context->buildSwatchScene());
  auto* sphere = dynamic_cast<MarloxMesh*>(context->findObject("mesh"));
  ASSERT_NE(sphere, nullptr);
  ASSERT_EQ(sphere->getElements().size(), 1u);
  const qeltest::Object mesh = view(sphere->getElements()[0].shape.getHandle());
  EXPECT_EQ(mesh.polygonCount, 400u);
  EXPECT_FALSE(sphere->getElements()[0].shader.isValid());

  void* camera = view(context->sceneHandle()).links["camera"];
  EXPECT_EQ(view(camera).params["mode"].u, QEL_CAMERA_MODE_PERSPECTIVE);
  EXPECT_EQ(param(camera, "focalLength"), std::vector<float>{100.0f});
  EXPECT_EQ(param(camera, "focusDistance"), std::vector<float>{10.0f});
  EXPECT_EQ(param(camera, "fStop"), std::vector<float>{std::numeric_limits<float>::max()});
  // With a focal length of 100 the half angle is atan(17.5 / 100), about 9.9 degrees. Seen from
  // 7.5 away the unit sphere takes up asin(1 / 7.5), about 7.7 degrees, so it fits in the picture
  // with a margin.
  EXPECT_EQ(param(camera, "sensorSize"), (std::vector<float>{35.0f, 35.0f}));
  EXPECT_EQ(param(camera, "lookAt"), (std::vector<float>{0, 0, 7.5f, 0, 0, 0, 0, 1, 0}));

  auto* light = dynamic_cast<MarloxLight*>(context->findObject("light"));
  ASSERT_NE(light, nullptr);
  void* handle = light->lightData().light.getHandle();
  EXPECT_EQ(qeltest::kindOf(handle), "DirectionalLight");
  EXPECT_EQ(param(handle, "radiantPower"), (std::vector<float>{2.5f, 2.5f, 2.5f}));
  const std::vector<float> expected = {0.9487038f,  -0.0129548f, 0.3159006f, 0, 0.1338503f, 0.9216602f, -0.3641792f, 0,
                                       -0.2864352f, 0.3877816f,  0.8761166f, 0, 0,          0,          0,           1};
  EXPECT_EQ(param(handle, "transform"), expected);
}
