// The engine's features through the C API: lights, materials, the shadow
// catcher and its composite, post effects, the structures kept between
// passes, and the statuses of bad input.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "RenderTestSupport.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// An orthographic camera looking straight down -Y at the origin, the image's
// x along world +X, its top towards -Z.
void topView(RenderTest& t, qel_camera camera, float size) {
  ASSERT_EQ(qelCameraSetMode(camera, QEL_CAMERA_MODE_ORTHOGRAPHIC), QEL_SUCCESS);
  ASSERT_EQ(qelCameraSetOrthoWidth(camera, size), QEL_SUCCESS);
  ASSERT_EQ(qelCameraSetOrthoHeight(camera, size), QEL_SUCCESS);
  ASSERT_EQ(qelCameraLookAt(camera, 0, 5, 0, 0, 0, 0, 0, 0, -1), QEL_SUCCESS);
}

qel_light directionalLight(qel_context ctx, qel_scene scene, const float rows[16], float power) {
  qel_light light = nullptr;
  EXPECT_EQ(qelContextCreateDirectionalLight(ctx, &light), QEL_SUCCESS);
  EXPECT_EQ(qelLightSetTransform(light, QEL_FALSE, rows), QEL_SUCCESS);
  EXPECT_EQ(qelDirectionalLightSetRadiantPower3f(light, power, power, power), QEL_SUCCESS);
  EXPECT_EQ(qelSceneAttachLight(scene, light), QEL_SUCCESS);
  return light;
}

}  // namespace

// A small emissive square far above a diffuse floor lights it like a point
// source: E = Le A / d^2 straight below it.
TEST_F(RenderTest, EmissiveSurfacesAreSampledAsLights) {
  addQuad(0, 0, 0, 1, 1, 20, diffuse(0.5f, 0.5f, 0.5f));
  qel_material_node emissive = newNode(materials, QEL_MATERIAL_NODE_EMISSIVE);
  ASSERT_EQ(qelMaterialNodeSetInputF(emissive, "color", 10, 10, 10, 0), QEL_SUCCESS);
  addQuad(0, 2, 0, 1, -1, 0.1f, emissive);  // facing down
  topView(*this, camera, 0.02f);
  // The camera sits above the emitter: look from below the emitter instead.
  ASSERT_EQ(qelCameraLookAt(camera, 0, 1, 0, 0, 0, 0, 0, 0, -1), QEL_SUCCESS);
  ASSERT_EQ(qelContextSetParameter1u(ctx, "aasamples", 16), QEL_SUCCESS);
  setOutputs({QEL_AOV_COLOR}, 4, 4);
  render(4);
  std::vector<float> c = resolved(QEL_AOV_COLOR);
  float expected = 0.5f / kPi * 10 * 0.04f / 4;
  double mean = 0;
  for (int i = 0; i < 16; ++i) mean += c[4 * i] / 16;
  EXPECT_NEAR(mean, expected, 0.03 * expected);
  // Seen from below, the emitter shows its radiance; from above, nothing.
  ASSERT_EQ(qelCameraLookAt(camera, 0, 1.5f, 0, 0, 3, 0, 0, 0, -1), QEL_SUCCESS);
  clearOutputs();
  render(1);
  EXPECT_NEAR(resolved(QEL_AOV_COLOR)[0], 10.0f, 1e-4f);
}

TEST_F(RenderTest, SpotLightsLightTheirCone) {
  addQuad(0, 0, 0, 1, 1, 20, diffuse(0.5f, 0.5f, 0.5f));
  qel_light spot = nullptr;
  ASSERT_EQ(qelContextCreateSpotLight(ctx, &spot), QEL_SUCCESS);
  // Shining down -Y from y = 1: the local -Z turned onto -Y.
  float m[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 1, 0, 1};
  ASSERT_EQ(qelLightSetTransform(spot, QEL_FALSE, m), QEL_SUCCESS);
  ASSERT_EQ(qelSpotLightSetConeShape(spot, 0.3f, 0.4f), QEL_SUCCESS);
  ASSERT_EQ(qelSpotLightSetRadiantPower3f(spot, 10, 10, 10), QEL_SUCCESS);
  ASSERT_EQ(qelSceneAttachLight(scene, spot), QEL_SUCCESS);
  topView(*this, camera, 2);
  setOutputs({QEL_AOV_COLOR}, 20, 20);
  render(1);
  std::vector<float> c = resolved(QEL_AOV_COLOR);
  // The centre is lit with I / d^2, I = P / (2 pi (1 - (cos 0.3 + cos 0.4) / 2)).
  float intensity = 10 / (2 * kPi * (1 - 0.5f * (std::cos(0.3f) + std::cos(0.4f))));
  EXPECT_NEAR(at(c, 10, 10)[0], 0.5f / kPi * intensity, 0.03f * 0.5f / kPi * intensity);
  // tan 0.4 = 0.42: a pixel at 0.6 from the centre lies outside the cone.
  EXPECT_EQ(at(c, 16, 10)[0], 0.0f);
  EXPECT_EQ(at(c, 10, 3)[0], 0.0f);
}

TEST_F(RenderTest, IesLightsFollowTheirProfile) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kelvane_ies_test";
  std::filesystem::create_directories(dir);
  std::string path = (dir / "half.ies").string();
  {
    std::ofstream f(path);
    f << "IESNA:LM-63-2002\n[TEST] test\nTILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 100\n0 90 180\n0\n100 100 0\n";
  }
  addQuad(0, 0, 0, 1, 1, 20, diffuse(0.5f, 0.5f, 0.5f));
  qel_light ies = nullptr;
  ASSERT_EQ(qelContextCreateIESLight(ctx, &ies), QEL_SUCCESS);
  ASSERT_EQ(qelIESLightSetImageFromFile(ies, path.c_str(), 256, 256), QEL_SUCCESS);
  ASSERT_EQ(qelIESLightSetRadiantPower3f(ies, 10, 10, 10), QEL_SUCCESS);
  ASSERT_EQ(qelSceneAttachLight(scene, ies), QEL_SUCCESS);
  topView(*this, camera, 0.01f);
  setOutputs({QEL_AOV_COLOR}, 2, 2);
  // The profile's nadir is the light's local +Z: turned down, the floor
  // below gets the full intensity P / 4 pi; left pointing up, none.
  float down[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 1};
  ASSERT_EQ(qelLightSetTransform(ies, QEL_FALSE, down), QEL_SUCCESS);
  render(1);
  float below = resolved(QEL_AOV_COLOR)[0];
  EXPECT_NEAR(below, 0.5f / kPi * 10 / (4 * kPi), 1e-3f);
  float up[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 1, 0, 1};
  ASSERT_EQ(qelLightSetTransform(ies, QEL_FALSE, up), QEL_SUCCESS);
  clearOutputs();
  render(1);
  EXPECT_LT(resolved(QEL_AOV_COLOR)[0], 0.01f * below);  // only the profile's tail near 180 degrees
  std::filesystem::remove_all(dir);
}

TEST_F(RenderTest, PortalsGuideEnvironmentSamplingWithoutBias) {
  addSphere(0, 0, 0, 1, diffuse(0.8f, 0.8f, 0.8f));
  qel_light env = addEnvironment(1, 1, 1);
  // A portal that the camera does not see.
  qel_shape portal = addQuad(0, 3, 0, 1, -1, 1, diffuse(0, 0, 0));
  ASSERT_EQ(qelShapeSetVisibilityPrimaryOnly(portal, QEL_FALSE), QEL_SUCCESS);
  ASSERT_EQ(qelShapeSetShadow(portal, QEL_FALSE), QEL_SUCCESS);
  ASSERT_EQ(qelEnvironmentLightAttachPortal(scene, env, portal), QEL_SUCCESS);
  ASSERT_EQ(qelSceneDetachShape(scene, portal), QEL_SUCCESS);
  ASSERT_EQ(qelSceneAttachShape(scene, portal), QEL_SUCCESS);
  lookAt(0, 0, 5, 0, 0, 0);
  ASSERT_EQ(qelContextSetParameter1u(ctx, "aasamples", 16), QEL_SUCCESS);
  setOutputs({QEL_AOV_COLOR, QEL_AOV_OPACITY}, 12, 12);
  render(4);
  std::vector<float> c = resolved(QEL_AOV_COLOR), o = resolved(QEL_AOV_OPACITY);
  double sum = 0;
  int n = 0;
  for (int i = 0; i < 144; ++i)
    if (o[4 * i] == 1) {
      sum += c[4 * i];
      ++n;
    }
  ASSERT_GT(n, 10);
  // The portal hides part of the sky from the sphere's top: no brighter
  // than the albedo, and not far below it.
  EXPECT_LE(sum / n, 0.82);
  EXPECT_GE(sum / n, 0.6);
}

// A material node type the engine does not know renders magenta.
TEST_F(RenderTest, UnknownNodeTypesRenderMagenta) {
  qel_material_node standard = newNode(materials, QEL_MATERIAL_NODE_STANDARD);
  addSphere(0, 0, 0, 1, standard);
  addEnvironment(1, 1, 1);
  lookAt(0, 0, 4, 0, 0, 0);
  setOutputs({QEL_AOV_COLOR}, 8, 8);
  render(2);
  std::vector<float> frame = resolved(QEL_AOV_COLOR);
  const float* c = at(frame, 4, 4);
  EXPECT_GT(c[0], 0.5f);
  EXPECT_EQ(c[1], 0.0f);
  EXPECT_GT(c[2], 0.5f);
}

// The material graph per hit: a blend of an image-textured diffuse and a
// transparent node, by an arithmetic weight.
TEST_F(RenderTest, MaterialGraphsAreEvaluatedPerHit) {
  float texels[12] = {1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1};  // 4 x 1: red, red | blue, blue
  qel_image_desc desc{4, 1, 1, 0, 0};
  qel_image image = nullptr;
  ASSERT_EQ(qelContextCreateImage(ctx, qel_image_format{3, QEL_COMPONENT_TYPE_FLOAT32}, &desc, texels, &image),
            QEL_SUCCESS);
  qel_material_node tex = newNode(materials, QEL_MATERIAL_NODE_IMAGE_TEXTURE);
  ASSERT_EQ(qelMaterialNodeSetInputImageData(tex, "data", image), QEL_SUCCESS);
  qel_material_node surface = newNode(materials, QEL_MATERIAL_NODE_DIFFUSE);
  ASSERT_EQ(qelMaterialNodeSetInputN(surface, "color", tex), QEL_SUCCESS);
  qel_material_node half = newNode(materials, QEL_MATERIAL_NODE_ARITHMETIC);
  ASSERT_EQ(qelMaterialNodeSetInputF(half, "color0", 1, 1, 1, 1), QEL_SUCCESS);
  ASSERT_EQ(qelMaterialNodeSetInputF(half, "color1", 0.5f, 0.5f, 0.5f, 0.5f), QEL_SUCCESS);
  ASSERT_EQ(qelMaterialNodeSetInputU(half, "op", QEL_MATERIAL_NODE_OP_MUL), QEL_SUCCESS);
  qel_material_node glass = newNode(materials, QEL_MATERIAL_NODE_TRANSPARENT);
  qel_material_node blend = newNode(materials, QEL_MATERIAL_NODE_BLEND);
  ASSERT_EQ(qelMaterialNodeSetInputN(blend, "color0", surface), QEL_SUCCESS);
  ASSERT_EQ(qelMaterialNodeSetInputN(blend, "color1", glass), QEL_SUCCESS);
  ASSERT_EQ(qelMaterialNodeSetInputN(blend, "weight", half), QEL_SUCCESS);
  addQuad(0, 0, 0, 2, 1, 1, blend);
  addEnvironment(1, 1, 1);
  // Straight on, orthographic: the quad fills the frame, u from left to right.
  ASSERT_EQ(qelCameraSetMode(camera, QEL_CAMERA_MODE_ORTHOGRAPHIC), QEL_SUCCESS);
  ASSERT_EQ(qelCameraSetOrthoWidth(camera, 2), QEL_SUCCESS);
  ASSERT_EQ(qelCameraSetOrthoHeight(camera, 2), QEL_SUCCESS);
  lookAt(0, 0, 3, 0, 0, 0);
  ASSERT_EQ(qelContextSetParameter1u(ctx, "aasamples", 16), QEL_SUCCESS);
  setOutputs({QEL_AOV_COLOR, QEL_AOV_UV}, 8, 8);
  render(4);
  std::vector<float> c = resolved(QEL_AOV_COLOR), uv = resolved(QEL_AOV_UV);
  // Half the light passes through (1), half is the diffuse red or blue
  // under a uniform sky of 1 (its albedo): 0.5 + 0.5 * albedo.
  const float* left = at(c, 1, 4);
  EXPECT_NEAR(left[0], 1.0f, 0.08f);
  EXPECT_NEAR(left[2], 0.5f, 0.08f);
  const float* right = at(c, 6, 4);
  EXPECT_NEAR(right[0], 0.5f, 0.08f);
  EXPECT_NEAR(right[2], 1.0f, 0.08f);
  EXPECT_NEAR(at(uv, 1, 4)[0], 1.5f / 8, 0.02f);
  EXPECT_NEAR(at(uv, 6, 4)[1], 0.5f - 0.5f / 8, 0.02f);
}

// The shadow-catcher graph of the render context: framebuffers of colour,
// opacity, shadow and background, normalised, mixed by the shadow.
TEST_F(RenderTest, TheShadowCatcherCompositeDarkensOnlyTheShadow) {
  qel_shape ground = addQuad(0, 0, 0, 1, 1, 10, diffuse(0.5f, 0.5f, 0.5f));
  ASSERT_EQ(qelShapeSetShadowCatcher(ground, QEL_TRUE), QEL_SUCCESS);
  addSphere(0, 1, 0, 0.5f, diffuse(0.8f, 0.2f, 0.2f));
  // Light travelling along (1, -1, 0): the shadow falls around x = 1.
  const float h = 0.70710678f;
  float rows[16] = {0, 0, 1, 0, h, h, 0, 0, -h, h, 0, 0, 0, 0, 0, 1};
  directionalLight(ctx, scene, rows, 3);
  // The background comes from the override slot alone, so the catcher's
  // only light is the directional one.
  float grey[3] = {0.5f, 0.5f, 0.5f};
  qel_image_desc desc{1, 1, 1, 12, 12};
  qel_image image = nullptr;
  ASSERT_EQ(qelContextCreateImage(ctx, qel_image_format{3, QEL_COMPONENT_TYPE_FLOAT32}, &desc, grey, &image),
            QEL_SUCCESS);
  qel_light back = nullptr;
  ASSERT_EQ(qelContextCreateEnvironmentLight(ctx, &back), QEL_SUCCESS);
  ASSERT_EQ(qelEnvironmentLightSetImage(back, image), QEL_SUCCESS);
  ASSERT_EQ(qelSceneSetEnvironmentOverride(scene, QEL_SCENE_ENVIRONMENT_OVERRIDE_BACKGROUND, back), QEL_SUCCESS);
  topView(*this, camera, 4);
  setOutputs({QEL_AOV_COLOR, QEL_AOV_OPACITY, QEL_AOV_SHADOW_CATCHER, QEL_AOV_BACKGROUND}, 16, 16);
  render(2);
  std::vector<float> shadow = resolved(QEL_AOV_SHADOW_CATCHER), background = resolved(QEL_AOV_BACKGROUND);
  // x = 1 is column 12; x = -1.5 column 2.
  EXPECT_EQ(at(shadow, 12, 8)[0], 1.0f);
  EXPECT_EQ(at(shadow, 2, 8)[0], 0.0f);
  EXPECT_FLOAT_EQ(at(background, 2, 8)[0], 0.5f);

  auto fbOf = [&](qel_uint aov) {
    for (auto& [a, fb] : outputs)
      if (a == aov) return fb;
    return static_cast<qel_framebuffer>(nullptr);
  };
  auto make = [&](qel_uint type) {
    qel_composite c = nullptr;
    EXPECT_EQ(qelContextCreateComposite(ctx, type, &c), QEL_SUCCESS);
    return c;
  };
  auto framebuffer = [&](qel_uint aov) {
    qel_composite c = make(QEL_COMPOSITE_FRAMEBUFFER);
    EXPECT_EQ(qelCompositeSetInputFb(c, "framebuffer.input", fbOf(aov)), QEL_SUCCESS);
    return c;
  };
  auto normalize = [&](qel_composite in) {
    qel_composite c = make(QEL_COMPOSITE_NORMALIZE);
    EXPECT_EQ(qelCompositeSetInputC(c, "normalize.color", in), QEL_SUCCESS);
    return c;
  };
  auto lerp = [&](qel_composite a, qel_composite b, qel_composite w) {
    qel_composite c = make(QEL_COMPOSITE_LERP_VALUE);
    EXPECT_EQ(qelCompositeSetInputC(c, "lerp.color0", a), QEL_SUCCESS);
    EXPECT_EQ(qelCompositeSetInputC(c, "lerp.color1", b), QEL_SUCCESS);
    EXPECT_EQ(qelCompositeSetInputC(c, "lerp.weight", w), QEL_SUCCESS);
    return c;
  };
  auto constant = [&](float x, float y, float z, float w) {
    qel_composite c = make(QEL_COMPOSITE_CONSTANT);
    EXPECT_EQ(qelCompositeSetInput4f(c, "constant.input", x, y, z, w), QEL_SUCCESS);
    return c;
  };
  qel_composite nBack = normalize(framebuffer(QEL_AOV_BACKGROUND));
  qel_composite nColour = normalize(framebuffer(QEL_AOV_COLOR));
  qel_composite nOpacity = normalize(framebuffer(QEL_AOV_OPACITY));
  qel_composite under = lerp(nBack, nColour, nOpacity);
  qel_composite nShadow = normalize(framebuffer(QEL_AOV_SHADOW_CATCHER));
  ASSERT_EQ(qelCompositeSetInputC(nShadow, "normalize.shadowcatcher", constant(1, 0, 0, 0)), QEL_SUCCESS);
  qel_composite amount = make(QEL_COMPOSITE_ARITHMETIC);
  ASSERT_EQ(qelCompositeSetInputC(amount, "arithmetic.color0", nShadow), QEL_SUCCESS);
  ASSERT_EQ(qelCompositeSetInputC(amount, "arithmetic.color1", constant(0.8f, 0.8f, 0.8f, 0.8f)), QEL_SUCCESS);
  ASSERT_EQ(qelCompositeSetInputOp(amount, "arithmetic.op", QEL_MATERIAL_NODE_OP_MUL), QEL_SUCCESS);
  qel_composite result = lerp(under, constant(0.1f, 0.1f, 0.1f, 1), amount);

  qel_framebuffer out = nullptr;
  qel_framebuffer_desc size{16, 16};
  ASSERT_EQ(qelContextCreateFrameBuffer(ctx, qel_framebuffer_format{4, QEL_COMPONENT_TYPE_FLOAT32}, &size, &out),
            QEL_SUCCESS);
  ASSERT_EQ(qelCompositeCompute(result, out), QEL_SUCCESS);
  std::vector<float> px(16 * 16 * 4);
  ASSERT_EQ(qelFrameBufferGetInfo(out, QEL_FRAMEBUFFER_DATA, px.size() * 4, px.data(), nullptr), QEL_SUCCESS);
  EXPECT_NEAR(at(px, 2, 8)[0], 0.5f, 1e-6f);                 // lit floor: the background
  EXPECT_NEAR(at(px, 12, 8)[0], 0.5f + (0.1f - 0.5f) * 0.8f, 1e-6f);  // in the shadow
  std::vector<float> colour = resolved(QEL_AOV_COLOR);
  EXPECT_NEAR(at(px, 8, 8)[0], at(colour, 8, 8)[0], 1e-6f);  // the sphere itself

  // A cycle, a frame buffer of another size and an unsupported type are refused.
  ASSERT_EQ(qelCompositeSetInputC(nBack, "normalize.color", result), QEL_SUCCESS);
  EXPECT_EQ(qelCompositeCompute(result, out), QEL_ERROR_INVALID_PARAMETER);
  qel_framebuffer small = nullptr;
  qel_framebuffer_desc two{2, 2};
  ASSERT_EQ(qelContextCreateFrameBuffer(ctx, qel_framebuffer_format{4, QEL_COMPONENT_TYPE_FLOAT32}, &two, &small),
            QEL_SUCCESS);
  EXPECT_EQ(qelCompositeCompute(nColour, small), QEL_ERROR_INVALID_PARAMETER);
  qel_composite aces = make(QEL_COMPOSITE_TONEMAP_ACES);
  EXPECT_EQ(qelCompositeCompute(aces, out), QEL_ERROR_UNIMPLEMENTED);
}

TEST_F(RenderTest, ResolveAppliesThePostEffectsInOrder) {
  addEnvironment(0.25f, 0.25f, 0.25f);
  setOutputs({QEL_AOV_COLOR}, 2, 2);
  render(1);
  EXPECT_FLOAT_EQ(resolved(QEL_AOV_COLOR)[0], 0.25f);
  qel_post_effect tone = nullptr, gamma = nullptr, balance = nullptr;
  ASSERT_EQ(qelContextCreatePostEffect(ctx, QEL_POST_EFFECT_TONE_MAP, &tone), QEL_SUCCESS);
  ASSERT_EQ(qelContextAttachPostEffect(ctx, tone), QEL_SUCCESS);
  ASSERT_EQ(qelContextSetParameter1u(ctx, "tonemapping.type", 1), QEL_SUCCESS);
  ASSERT_EQ(qelContextSetParameter1f(ctx, "tonemapping.linear.scale", 2), QEL_SUCCESS);
  EXPECT_FLOAT_EQ(resolved(QEL_AOV_COLOR)[0], 0.5f);
  ASSERT_EQ(qelContextCreatePostEffect(ctx, QEL_POST_EFFECT_GAMMA_CORRECTION, &gamma), QEL_SUCCESS);
  ASSERT_EQ(qelContextAttachPostEffect(ctx, gamma), QEL_SUCCESS);
  ASSERT_EQ(qelContextSetParameter1f(ctx, "displaygamma", 2), QEL_SUCCESS);
  EXPECT_FLOAT_EQ(resolved(QEL_AOV_COLOR)[0], std::sqrt(0.5f));
  // The same resolve without the display gamma.
  qel_framebuffer src = outputs[0].second, dst = nullptr;
  qel_framebuffer_desc desc{2, 2};
  ASSERT_EQ(qelContextCreateFrameBuffer(ctx, qel_framebuffer_format{4, QEL_COMPONENT_TYPE_FLOAT32}, &desc, &dst),
            QEL_SUCCESS);
  ASSERT_EQ(qelContextResolveFrameBuffer(ctx, src, dst, QEL_TRUE), QEL_SUCCESS);
  float px[16];
  ASSERT_EQ(qelFrameBufferGetInfo(dst, QEL_FRAMEBUFFER_DATA, sizeof(px), px, nullptr), QEL_SUCCESS);
  EXPECT_FLOAT_EQ(px[0], 0.5f);
  // White balance to a warm light: red comes down, blue goes up.
  ASSERT_EQ(qelContextDetachPostEffect(ctx, gamma), QEL_SUCCESS);
  ASSERT_EQ(qelContextCreatePostEffect(ctx, QEL_POST_EFFECT_WHITE_BALANCE, &balance), QEL_SUCCESS);
  ASSERT_EQ(qelPostEffectSetParameter1f(balance, "colortemp", 3200), QEL_SUCCESS);
  ASSERT_EQ(qelContextAttachPostEffect(ctx, balance), QEL_SUCCESS);
  std::vector<float> warm = resolved(QEL_AOV_COLOR);
  EXPECT_LT(warm[0], 0.5f);
  EXPECT_GT(warm[2], 0.5f);
}

// A shape's new transform moves its instance over the mesh's structure,
// which is built once.
TEST_F(RenderTest, TransformsUpdateWithoutRebuildingMeshes) {
  qel_shape mesh = addSphere(0, 0, 0, 1, diffuse(0.5f, 0.5f, 0.5f), 8);
  qel_shape copy = nullptr;
  ASSERT_EQ(qelContextCreateInstance(ctx, mesh, &copy), QEL_SUCCESS);
  ASSERT_EQ(qelSceneAttachShape(scene, copy), QEL_SUCCESS);
  lookAt(0, 0, 8, 0, 0, 0);
  setOutputs({QEL_AOV_OBJECT_ID, QEL_AOV_OBJECT_GROUP_ID}, 16, 16);
  auto stats = [&] {
    qel_engine_statistics s{};
    EXPECT_EQ(qelContextGetInfo(ctx, QEL_CONTEXT_ENGINE_STATISTICS, sizeof(s), &s, nullptr), QEL_SUCCESS);
    return s;
  };
  render(1);
  EXPECT_EQ(stats().mesh_builds, 1u);
  EXPECT_EQ(stats().scene_builds, 1u);
  render(1);
  EXPECT_EQ(stats().scene_builds, 1u);  // nothing changed
  float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2.5f, 0, 0, 1};
  ASSERT_EQ(qelShapeSetTransform(copy, QEL_FALSE, moved), QEL_SUCCESS);
  clearOutputs();
  render(1);
  EXPECT_EQ(stats().mesh_builds, 1u);
  EXPECT_EQ(stats().scene_builds, 2u);
  std::vector<float> ids = resolved(QEL_AOV_OBJECT_ID), groups = resolved(QEL_AOV_OBJECT_GROUP_ID);
  EXPECT_EQ(at(ids, 8, 8)[0], 1.0f);   // the mesh, first attached
  EXPECT_EQ(at(ids, 13, 8)[0], 2.0f);  // the instance, moved right
  EXPECT_EQ(at(groups, 13, 8)[0], 1.0f);
}

TEST_F(RenderTest, BadInputGetsAStatus) {
  setOutputs({QEL_AOV_COLOR}, 4, 4);
  EXPECT_EQ(qelContextRender(nullptr), QEL_ERROR_INVALID_OBJECT);
  EXPECT_EQ(qelContextRender(scene), QEL_ERROR_INVALID_OBJECT);
  EXPECT_EQ(qelContextRenderTile(ctx, 3, 1, 0, 1), QEL_ERROR_INVALID_PARAMETER);
  // Outputs of different sizes cannot take one pass.
  qel_framebuffer other = nullptr, rgb = nullptr;
  qel_framebuffer_desc desc{5, 4};
  ASSERT_EQ(qelContextCreateFrameBuffer(ctx, qel_framebuffer_format{4, QEL_COMPONENT_TYPE_FLOAT32}, &desc, &other),
            QEL_SUCCESS);
  ASSERT_EQ(qelContextSetAOV(ctx, QEL_AOV_DEPTH, other), QEL_SUCCESS);
  EXPECT_EQ(qelContextRender(ctx), QEL_ERROR_INVALID_PARAMETER);
  ASSERT_EQ(qelContextSetAOV(ctx, QEL_AOV_DEPTH, nullptr), QEL_SUCCESS);
  EXPECT_EQ(qelContextRender(ctx), QEL_SUCCESS);
  // Outputs hold three channels and a weight.
  ASSERT_EQ(qelContextCreateFrameBuffer(ctx, qel_framebuffer_format{3, QEL_COMPONENT_TYPE_FLOAT32}, &desc, &rgb),
            QEL_SUCCESS);
  EXPECT_EQ(qelContextSetAOV(ctx, QEL_AOV_DEPTH, rgb), QEL_ERROR_INVALID_PARAMETER);
  // Absurd frame buffers are refused before any memory is taken.
  qel_framebuffer huge = nullptr;
  qel_framebuffer_desc big{16384, 16384};
  EXPECT_EQ(qelContextCreateFrameBuffer(ctx, qel_framebuffer_format{4, QEL_COMPONENT_TYPE_FLOAT32}, &big, &huge),
            QEL_ERROR_OUT_OF_SYSTEM_MEMORY);
  EXPECT_EQ(huge, nullptr);
  qel_framebuffer_desc wide{100000, 1};
  EXPECT_EQ(qelContextCreateFrameBuffer(ctx, qel_framebuffer_format{4, QEL_COMPONENT_TYPE_FLOAT32}, &wide, &huge),
            QEL_ERROR_INVALID_PARAMETER);
  // A scene of nonsense still renders: a mesh with a broken transform, an
  // IES light whose file is no profile, a node wired to a deleted node.
  std::string path = (std::filesystem::temp_directory_path() / "kelvane_not_ies.ies").string();
  { std::ofstream(path) << "not a profile\n"; }
  qel_shape mesh = addSphere(0, 0, 0, 1, nullptr, 4);
  float nan = std::nanf("");
  float broken[16] = {nan, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e30f, 0, 0, 0, -5, 1};
  ASSERT_EQ(qelShapeSetTransform(mesh, QEL_FALSE, broken), QEL_SUCCESS);
  qel_light ies = nullptr;
  ASSERT_EQ(qelContextCreateIESLight(ctx, &ies), QEL_SUCCESS);
  ASSERT_EQ(qelIESLightSetImageFromFile(ies, path.c_str(), 16, 16), QEL_SUCCESS);
  ASSERT_EQ(qelSceneAttachLight(scene, ies), QEL_SUCCESS);
  EXPECT_EQ(qelContextRender(ctx), QEL_SUCCESS);
  std::filesystem::remove(path);
}
