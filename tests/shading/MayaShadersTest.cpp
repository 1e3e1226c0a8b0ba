// The host's surface materials as renderer graphs: the look constants of
// lambert, blinn, phong, phongE and anisotropic, transparency and the
// connected normal, the fallback of other nodes to a diffuse material of
// their value, and volume shaders.
#include <cmath>
#include <string>

#include <TolvanePelorin/qel.h>

#include "ShadingFixture.h"

namespace {

// The node a blend's input is connected to.
void* linked(const void* node, const std::string& input) { return inputOf(node, input).handle; }

}  // namespace

// Both attributes are constants, so their product folds into one colour: 0.5 x 0.8 = 0.4. The
// fourth component is 0 because a colour attribute carries 0 there, while a float such as diffuse
// fills all four; the expected values below differ in w for this reason.
TEST_F(ShadingTest, LambertIsOneDiffuseOfColourTimesDiffuse) {
  mel("createNode lambert -n l; setAttr l.color 0.5 0.5 0.5; setAttr l.diffuse 0.8;");
  const mxo::Shader shader = shaderOf("l");
  ASSERT_TRUE(shader.isValid());
  EXPECT_EQ(shader.data()->materialType, static_cast<int>(QEL_MATERIAL_NODE_DIFFUSE));
  EXPECT_EQ(nodeTypeOf(shader.getHandle()), QEL_MATERIAL_NODE_DIFFUSE);
  EXPECT_TRUE(holds(inputOf(shader.getHandle(), "color"), 0.4f, 0.4f, 0.4f, 0.0f));
  EXPECT_EQ(liveNodesOfType(QEL_MATERIAL_NODE_BLEND), 0u);
  EXPECT_EQ(inputOf(shader.getHandle(), "normal").kind, "");
}

// The transparency itself is the blend weight, with the diffuse on color0 and the transparent
// material on color1. At 0.3 the result is 0.7 of the first and 0.3 of the second; swapping the
// inputs would invert the attribute.
TEST_F(ShadingTest, TransparencyBlendsTowardsATransparentMaterial) {
  mel("createNode lambert -n l; setAttr l.transparency 0.3 0.3 0.3;");
  const mxo::Shader shader = shaderOf("l");
  ASSERT_EQ(nodeTypeOf(shader.getHandle()), QEL_MATERIAL_NODE_BLEND);
  EXPECT_EQ(nodeTypeOf(linked(shader.getHandle(), "color0")), QEL_MATERIAL_NODE_DIFFUSE);
  EXPECT_EQ(nodeTypeOf(linked(shader.getHandle(), "color1")), QEL_MATERIAL_NODE_TRANSPARENT);
  EXPECT_TRUE(holds(inputOf(shader.getHandle(), "weight"), 0.3f, 0.3f, 0.3f, 0.0f));

  // A connected transparency blends by the texture's value.
  mel("createNode lambert -n t; createNode checker -n c; connectAttr c.outColor t.transparency;");
  const mxo::Shader textured = shaderOf("t");
  ASSERT_EQ(nodeTypeOf(textured.getHandle()), QEL_MATERIAL_NODE_BLEND);
  EXPECT_EQ(inputOf(textured.getHandle(), "weight").kind, "node");
}

// The colour and diffuse of b are left at Maya's defaults, 0.5 and 0.8, hence the 0.4 of the
// diffuse layer. The specular layer keeps the default specular colour of 0.5 unscaled; its
// strength goes into the blend weight instead.
TEST_F(ShadingTest, BlinnRoughnessAndWeightFollowEccentricityAndRollOff) {
  mel("createNode blinn -n b; setAttr b.eccentricity 0.3; setAttr b.specularRollOff 0.7;"
      "createNode blinn -n sharp; setAttr sharp.eccentricity 0;");
  const mxo::Shader shader = shaderOf("b");
  ASSERT_EQ(nodeTypeOf(shader.getHandle()), QEL_MATERIAL_NODE_BLEND);
  void* diffuse = linked(shader.getHandle(), "color0");
  void* specular = linked(shader.getHandle(), "color1");
  EXPECT_EQ(nodeTypeOf(diffuse), QEL_MATERIAL_NODE_DIFFUSE);
  EXPECT_TRUE(holds(inputOf(diffuse, "color"), 0.4f, 0.4f, 0.4f, 0.0f));
  ASSERT_EQ(nodeTypeOf(specular), QEL_MATERIAL_NODE_MICROFACET);
  EXPECT_TRUE(holds(inputOf(specular, "color"), 0.5f, 0.5f, 0.5f, 0.0f));
  EXPECT_TRUE(holds(inputOf(specular, "roughness"), 0.20147f, 0.20147f, 0.20147f, 0.20147f, 1e-5f));
  EXPECT_TRUE(holds(inputOf(specular, "ior"), 1, 1, 1, 1));
  EXPECT_TRUE(holds(inputOf(shader.getHandle(), "weight"), 0.0755f, 0.0755f, 0.0755f, 0.0755f));

  // At eccentricity 0 the roughness must come out as 0, with no small floor under it.
  const mxo::Shader sharp = shaderOf("sharp");
  EXPECT_TRUE(holds(inputOf(linked(sharp.getHandle(), "color1"), "roughness"), 0, 0, 0, 0));
}

// Roughness falls as the power grows: 0.46 at power 0, 0.2404 at Maya's default of 20, which p
// keeps, and 0.01 at 150. Power 0 goes straight to the scope's function, without a node.
TEST_F(ShadingTest, PhongRoughnessFollowsTheCosinePower) {
  mel("createNode phong -n p; createNode phong -n q; setAttr q.cosinePower 150;");
  const mxo::Shader shader = shaderOf("p");
  ASSERT_EQ(nodeTypeOf(shader.getHandle()), QEL_MATERIAL_NODE_BLEND);
  void* specular = linked(shader.getHandle(), "color1");
  ASSERT_EQ(nodeTypeOf(specular), QEL_MATERIAL_NODE_MICROFACET);
  EXPECT_TRUE(holds(inputOf(specular, "roughness"), 0.2404f, 0.2404f, 0.2404f, 0.2404f));
  EXPECT_TRUE(holds(inputOf(shader.getHandle(), "weight"), 0.35f, 0.35f, 0.35f, 0.0f));
  EXPECT_TRUE(holds(inputOf(linked(shaderOf("q").getHandle(), "color1"), "roughness"), 0.01f, 0.01f, 0.01f, 0.01f));
  EXPECT_TRUE(isConstant(scope.cosinePowerToRoughness(mxo::Value(0.0f)), 0.46f, 0.46f, 0.46f, 0.46f));
}

// Both terms of the mix carry the specular colour, so whiteness cannot add a hue that it lacks.
// Red gives 1 x 0.6 + 1 x 0.5 x 0.4 = 0.8, green half of that, 0.4, and blue stays 0 although its
// whiteness is 0.5.
TEST_F(ShadingTest, PhongEMixesWhitenessIntoTheSpecularColour) {
  mel("createNode phongE -n p; setAttr p.roughness 0.3; setAttr p.highlightSize 0.5;"
      "setAttr p.specularColor 1 0.5 0; setAttr p.whiteness 0.5 0.5 0.5;");
  const mxo::Shader shader = shaderOf("p");
  ASSERT_EQ(nodeTypeOf(shader.getHandle()), QEL_MATERIAL_NODE_BLEND);
  void* specular = linked(shader.getHandle(), "color1");
  EXPECT_TRUE(holds(inputOf(specular, "roughness"), 0.075f, 0.075f, 0.075f, 0.075f));
  // sc x 0.6 + sc x wh x 0.4
  EXPECT_TRUE(holds(inputOf(specular, "color"), 0.8f, 0.4f, 0.0f, 0.0f));
  EXPECT_TRUE(holds(inputOf(shader.getHandle(), "weight"), 0.1f, 0.1f, 0.1f, 0.1f));
}

// The spreads act as percentages taken off the roughness: spreadY 3 gives 0.2 x (1 - 0.03) =
// 0.194. Unlimited, a spreadX of 120 would give a negative roughness, 0.2 x (1 - 1.2) = -0.04; the
// expected 0.004 is 0.2 x (1 - 0.98), so 120 counts as 98.
TEST_F(ShadingTest, AnisotropicSpreadsAreLimitedAndTheAngleTurnsIntoRadians) {
  mel("createNode anisotropic -n a; setAttr a.spreadX 120; setAttr a.roughness 0.2; setAttr a.angle 30;");
  const mxo::Shader shader = shaderOf("a");
  ASSERT_EQ(nodeTypeOf(shader.getHandle()), QEL_MATERIAL_NODE_BLEND);
  EXPECT_TRUE(holds(inputOf(shader.getHandle(), "weight"), 0.5f, 0.5f, 0.5f, 0.5f));
  void* ward = linked(shader.getHandle(), "color1");
  ASSERT_EQ(nodeTypeOf(ward), QEL_MATERIAL_NODE_WARD);
  EXPECT_TRUE(holds(inputOf(ward, "roughness_x"), 0.004f, 0.004f, 0.004f, 0.004f, 1e-6f));
  EXPECT_TRUE(holds(inputOf(ward, "roughness_y"), 0.194f, 0.194f, 0.194f, 0.194f));  // spreadY 3
  // 30 degrees are 0.5236 radians, and the sign is reversed on the way to the renderer.
  EXPECT_TRUE(holds(inputOf(ward, "rotation"), -0.5236f, -0.5236f, -0.5236f, 0.0f, 1e-4f));
  EXPECT_TRUE(holds(inputOf(ward, "color"), 0.5f, 0.5f, 0.5f, 0.0f));

  // A connected angle turns nothing; a connected spread is not limited.
  mel("createNode anisotropic -n b; createNode addDoubleLinear -n add; createNode checker -n c;"
      "connectAttr add.output b.angle; connectAttr c.outColorR b.spreadX;");
  // A checker on spreadX has no number to limit at translation time, so roughness_x must be a
  // node; the connected angle falls back to a constant 0 instead.
  void* ward2 = linked(shaderOf("b").getHandle(), "color1");
  EXPECT_TRUE(holds(inputOf(ward2, "rotation"), 0, 0, 0, 0));
  EXPECT_EQ(inputOf(ward2, "roughness_x").kind, "node");
}

TEST_F(ShadingTest, ANormalCameraFedByBump2dSetsNoNormal) {
  mel("createNode lambert -n l; createNode bump2d -n b; connectAttr b.outNormal l.normalCamera;"
      "createNode blinn -n k; createNode testValue -n v; connectAttr v.outColor k.normalCamera;");
  // bump2d translates to a null value, and a null normal must leave the input unset rather than
  // write a zero vector; k below shows the zero that is written.
  const mxo::Shader lambert = shaderOf("l");
  EXPECT_EQ(nodeTypeOf(lambert.getHandle()), QEL_MATERIAL_NODE_DIFFUSE);
  EXPECT_EQ(inputOf(lambert.getHandle(), "normal").kind, "");
  // A normal that does translate goes to the outermost node, the blend.
  const mxo::Shader blinn = shaderOf("k");
  EXPECT_EQ(nodeTypeOf(blinn.getHandle()), QEL_MATERIAL_NODE_BLEND);
  EXPECT_TRUE(holds(inputOf(blinn.getHandle(), "normal"), 0, 0, 0, 0));
}

// A surfaceShader has no translation of its own, so its output is baked into a 256 x 256 picture
// that the diffuse reads through an image texture. The checker does translate as a value and is
// wrapped without baking, while bump2d has no value to wrap.
TEST_F(ShadingTest, OtherNodesBecomeADiffuseOfTheirValueOrNothing) {
  mel("createNode surfaceShader -n s; setAttr s.outColor 1 0 0; createNode bump2d -n b;"
      "createNode checker -n c;");
  const mxo::Shader surface = shaderOf("s");
  ASSERT_EQ(nodeTypeOf(surface.getHandle()), QEL_MATERIAL_NODE_DIFFUSE);
  const qeltest::Input color = inputOf(surface.getHandle(), "color");
  ASSERT_EQ(color.kind, "node");
  EXPECT_EQ(nodeTypeOf(color.handle), QEL_MATERIAL_NODE_IMAGE_TEXTURE);
  const qeltest::Object image = rendererObject(inputOf(color.handle, "data").handle);
  EXPECT_EQ(image.width, 256u);
  EXPECT_EQ(image.height, 256u);
  ASSERT_FALSE(image.pixels.empty());
  EXPECT_FLOAT_EQ(image.pixels[0], 1.0f);
  EXPECT_FLOAT_EQ(image.pixels[1], 0.0f);
  // The finishing steps are not applied to the fallback.
  EXPECT_EQ(inputOf(surface.getHandle(), "normal").kind, "");

  EXPECT_FALSE(shaderOf("b").isValid());
  // A texture used as a material is a diffuse of its value.
  const mxo::Shader checker = shaderOf("c");
  ASSERT_EQ(nodeTypeOf(checker.getHandle()), QEL_MATERIAL_NODE_DIFFUSE);
  EXPECT_EQ(nodeTypeOf(inputOf(checker.getHandle(), "color").handle), QEL_MATERIAL_NODE_BLEND_VALUE);
}

TEST_F(ShadingTest, HostMaterialsHaveNoVolumeShader) {
  mel("createNode blinn -n b; createNode testLayer -n layer;");
  EXPECT_FALSE(scope.parseVolumeShader(node("b")).isValid());
  EXPECT_FALSE(scope.getVolumeShader(node("b"), false).isValid());
  const mxo::Shader volume = scope.getVolumeShader(node("layer"), false);
  EXPECT_EQ(nodeTypeOf(volume.getHandle()), QEL_MATERIAL_NODE_VOLUME);
  // The second request must return the handle of the first: with the flag false, the volume shader
  // is kept and reused, not translated again.
  EXPECT_EQ(scope.getVolumeShader(node("layer"), false).getHandle(), volume.getHandle());
}
