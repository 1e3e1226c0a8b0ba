// The host's utility and texture nodes as material values: the per-type
// tables, the folding of constant inputs, and the nodes that are baked.
#include <cmath>
#include <limits>
#include <string>

#include <TolvanePelorin/qel.h>

#include "ShadingFixture.h"

namespace {

// The operation code of an arithmetic node value.
qel_uint arithmeticOp(const mxo::Value& v) { return inputOf(v.getNode().getHandle(), "op").u; }

}  // namespace

// With bias 0.5 and contrast 2 the curve has two mirrored halves: 0.25 gives 0.5 x (0.25 / 0.5)^2
// = 0.125, and 0.75 gives 1 - 0.125 = 0.875. A value equal to the bias gives 0.5, and contrast 1
// with bias 0.5 returns the value unchanged.
TEST_F(ShadingTest, ContrastCurve) {
  struct Case {
    double value, bias, contrast, expected;
  };
  const Case cases[] = {
      {0.25, 0.5, 2, 0.125}, {0.75, 0.5, 2, 0.875}, {0.3, 0.3, 4, 0.5}, {0.2, 0.5, 1, 0.2}, {0.9, 0.5, 1, 0.9},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Galvor::Scope::contrastCurve(c.value, c.bias, c.contrast), c.expected, 1e-6)
        << c.value << " " << c.bias << " " << c.contrast;
  // Biases at the ends, values outside [0, 1] and other bad input stay finite.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each row is value, bias, contrast. A bias at either end leaves one half of the curve with no
  // width to divide by, a negative contrast can raise 0 to a negative power, and nan spreads
  // through plain arithmetic.
  const double odd[][3] = {{0.5, 0, 2},  {0.5, 1, 2}, {0, 0, 2},    {1, 1, 2},   {1.5, 0.5, 2},
                           {-2, 0.5, 2}, {0.5, 0.5, -3}, {0, 0.5, -3}, {nan, 0.5, 2}, {0.5, nan, nan}};
  for (const auto& o : odd) {
    const double r = Galvor::Scope::contrastCurve(o[0], o[1], o[2]);
    EXPECT_TRUE(std::isfinite(r)) << o[0] << " " << o[1] << " " << o[2];
  }
  // At contrast 1 and bias 0.5 the curve is the identity within [0, 1], so 1.5 giving 1 and -2
  // giving 0 show that values are clamped to that range.
  EXPECT_NEAR(Galvor::Scope::contrastCurve(1.5, 0.5, 1), 1.0, 1e-9);
  EXPECT_NEAR(Galvor::Scope::contrastCurve(-2, 0.5, 1), 0.0, 1e-9);
}

TEST_F(ShadingTest, ContrastNodeCurvesConstantsAndCountsConnectionsAsZero) {
  mel("createNode contrast -n k; setAttr k.value 0.25 0.75 0.5; setAttr k.contrast 2 2 2;"
      "createNode contrast -n c; createNode checker -n t; connectAttr t.outColor c.value; setAttr c.bias 0.5 0.5 0.5;");
  EXPECT_TRUE(isConstant(valueOf("k"), 0.125f, 0.875f, 0.5f, 0.0f));
  // A connected value counts as 0 in every component: 0 below the bias.
  EXPECT_TRUE(isConstant(valueOf("c"), 0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(ShadingTest, MultiplyDivideOperations) {
  mel("createNode multiplyDivide -n none; setAttr none.operation 0; createNode checker -n t;"
      "connectAttr t.outColor none.input1;"
      "createNode multiplyDivide -n div; setAttr div.operation 2; setAttr div.input1 1 2 3;"
      "setAttr div.input2 2 0 3;"
      "createNode multiplyDivide -n pow; setAttr pow.operation 3; setAttr pow.input1 2 3 4; setAttr pow.input2 2 2 0.5;"
      "createNode multiplyDivide -n mul; setAttr mul.input1 2 3 4; setAttr mul.input2 0.5 0.5 0.5;");
  // No operation passes input1 through: the texture's own value.
  EXPECT_EQ(nodeTypeOf(valueOf("none").getNode().getHandle()), QEL_MATERIAL_NODE_BLEND_VALUE);
  // A zero divisor gives 0 instead of infinity: y is 2 / 0, and w is 0 / 0 because the fourth
  // components of both inputs are 0.
  EXPECT_TRUE(isConstant(valueOf("div"), 0.5f, 0.0f, 1.0f, 0.0f));
  // The power runs over w as well, so w is 0^0, which is 1; x, y and z are 2^2, 3^2 and the square
  // root of 4.
  EXPECT_TRUE(isConstant(valueOf("pow"), 4.0f, 9.0f, 2.0f, 1.0f));
  EXPECT_TRUE(isConstant(valueOf("mul"), 1.0f, 1.5f, 2.0f, 0.0f));
}

TEST_F(ShadingTest, Place2dTextureRebuildsTheUvTransform) {
  mel("createNode place2dTexture -n p; createNode place2dTexture -n r; setAttr r.repeatUV 2 3;"
      "createNode place2dTexture -n all; setAttr all.rotateFrame 30; setAttr all.translateFrame 0.1 0.2;"
      "setAttr all.offset 0.3 0; setAttr all.rotateUV 15;");
  // Maya's defaults: the bare UV lookup of the first UV set.
  const mxo::Value plain = valueOf("p");
  ASSERT_FALSE(plain.isConstant());
  EXPECT_EQ(nodeTypeOf(plain.getNode().getHandle()), QEL_MATERIAL_NODE_INPUT_LOOKUP);
  EXPECT_EQ(inputOf(plain.getNode().getHandle(), "value").u, 0u);

  // A step at its default adds no node: r has a repeat and nothing else, so its graph is a single
  // multiply right over the lookup.
  const mxo::Value repeated = valueOf("r");
  ASSERT_EQ(nodeTypeOf(repeated.getNode().getHandle()), QEL_MATERIAL_NODE_ARITHMETIC);
  EXPECT_EQ(arithmeticOp(repeated), QEL_MATERIAL_NODE_OP_MUL);
  EXPECT_EQ(nodeTypeOf(inputOf(repeated.getNode().getHandle(), "color0").handle), QEL_MATERIAL_NODE_INPUT_LOOKUP);
  EXPECT_TRUE(holds(inputOf(repeated.getNode().getHandle(), "color1"), 2, 3, 0, 0));

  // Every step: the last is the rotation about the centre (+ 0.5).
  const mxo::Value transformed = valueOf("all");
  // Turning about the centre means subtracting 0.5, rotating and adding 0.5 back, so the outermost
  // node is that last addition. The inner steps are not checked here.
  ASSERT_EQ(nodeTypeOf(transformed.getNode().getHandle()), QEL_MATERIAL_NODE_ARITHMETIC);
  EXPECT_EQ(arithmeticOp(transformed), QEL_MATERIAL_NODE_OP_ADD);
  EXPECT_TRUE(holds(inputOf(transformed.getNode().getHandle(), "color1"), 0.5f, 0.5f, 0.5f, 0.5f));
}

// The second argument of valueOf names the output, which decides the input array that is read: o1
// takes input1D, o2 input2D and o3 input3D. The average is (1 + 2 + 6) / 3 = 3.
TEST_F(ShadingTest, PlusMinusAverageByOperationAndOutput) {
  mel("createNode plusMinusAverage -n avg; setAttr avg.operation 3;"
      "setAttr avg.input1D[0] 1; setAttr avg.input1D[1] 2; setAttr avg.input1D[2] 6;"
      "createNode plusMinusAverage -n empty;"
      "createNode plusMinusAverage -n sub; setAttr sub.operation 2;"
      "setAttr sub.input3D[0] 5 5 5; setAttr sub.input3D[1] 1 2 3; setAttr sub.input3D[2] 1 0 1;"
      "setAttr sub.input2D[0] 7 8;"
      "createNode plusMinusAverage -n sparse; setAttr sparse.input1D[0] 1; setAttr sparse.input1D[5] 4;"
      "createNode plusMinusAverage -n first; setAttr first.operation 0; setAttr first.input1D[0] 9;"
      "setAttr first.input1D[1] 1;");
  EXPECT_TRUE(isConstant(valueOf("avg", "o1"), 3, 3, 3, 3));
  // With no elements the result is a constant 0 and not the null value, so a caller's default does
  // not replace it.
  EXPECT_TRUE(isConstant(valueOf("empty", "o3"), 0, 0, 0, 0));
  // Subtraction starts from the first element and takes off the rest: 5 - 1 - 1, 5 - 2 - 0 and 5 -
  // 3 - 1.
  EXPECT_TRUE(isConstant(valueOf("sub", "o3"), 3, 3, 1, 0));
  // A connection from the x of the 3D output reads the 3D inputs too.
  EXPECT_TRUE(isConstant(valueOf("sub", "o3x"), 3, 3, 1, 0));
  EXPECT_TRUE(isConstant(valueOf("sub", "o2"), 7, 8, 0, 0));
  // The elements in use: [0] and [5].
  EXPECT_TRUE(isConstant(valueOf("sparse", "o1"), 5, 5, 5, 5));
  EXPECT_TRUE(isConstant(valueOf("first", "o1"), 9, 9, 9, 9));

  // Through connections, the scope picks the component of a child output.
  mel("createNode lambert -n l; connectAttr sub.output3Dx l.colorR; connectAttr sub.output2D.output2Dy l.colorG;");
  const mxo::Shader shader = shaderOf("l");
  // Red takes x of (3, 3, 1) and green takes y of (7, 8), while blue is not connected and keeps
  // the default 0.5. The default diffuse of 0.8 scales them to 2.4, 6.4 and 0.4, with no clamp at
  // 1.
  EXPECT_TRUE(holds(inputOf(shader.getHandle(), "color"), 3 * 0.8f, 8 * 0.8f, 0.5f * 0.8f, 0.0f));
}

TEST_F(ShadingTest, CheckerScalesTheFirstUvSet) {
  mel("createNode checker -n c; setAttr c.color1 1 0 0; setAttr c.color2 0 0 1;");
  const mxo::Value value = valueOf("c");
  // The checker texture serves as the blend weight, where 0 shows the blend's color0 and 1 its
  // color1. The host's two colours therefore go in crossed over, color2 first.
  void* blend = value.getNode().getHandle();
  ASSERT_EQ(nodeTypeOf(blend), QEL_MATERIAL_NODE_BLEND_VALUE);
  EXPECT_TRUE(holds(inputOf(blend, "color0"), 0, 0, 1, 0));  // color2
  EXPECT_TRUE(holds(inputOf(blend, "color1"), 1, 0, 0, 0));  // color1
  void* checker = inputOf(blend, "weight").handle;
  ASSERT_EQ(nodeTypeOf(checker), QEL_MATERIAL_NODE_CHECKER_TEXTURE);
  // uv x 0.25 + 128 over the UV lookup.
  void* add = inputOf(checker, "uv").handle;
  ASSERT_EQ(nodeTypeOf(add), QEL_MATERIAL_NODE_ARITHMETIC);
  EXPECT_EQ(inputOf(add, "op").u, QEL_MATERIAL_NODE_OP_ADD);
  EXPECT_TRUE(holds(inputOf(add, "color1"), 128, 128, 128, 128));
  // The nesting fixes the order, scale and then shift: a u of 0.5 becomes 0.5 x 0.25 + 128 =
  // 128.125, while shifting first would give 32.125.
  void* mul = inputOf(add, "color0").handle;
  EXPECT_EQ(inputOf(mul, "op").u, QEL_MATERIAL_NODE_OP_MUL);
  EXPECT_TRUE(holds(inputOf(mul, "color1"), 0.25f, 0.25f, 0.25f, 0.25f));
  EXPECT_EQ(nodeTypeOf(inputOf(mul, "color0").handle), QEL_MATERIAL_NODE_INPUT_LOOKUP);
}

TEST_F(ShadingTest, FileTexturesByPathAndOutput) {
  mel("createNode file -n empty; createNode file -n missing; createNode place2dTexture -n p;"
      "setAttr -type \"string\" missing.fileTextureName \"" + scratchFile("none.png") + "\";"
      "connectAttr p.outUV missing.uvCoord;");
  EXPECT_TRUE(valueOf("empty").isNull());
  // This count must come before missing is translated, since that creates an image of its own;
  // here it shows that a file node with no path builds none.
  EXPECT_EQ(qeltest::liveCount("Image"), 0u);
  // A file that cannot be loaded still gives a texture, of the flat image.
  const mxo::Value missing = valueOf("missing");
  void* texture = missing.getNode().getHandle();
  ASSERT_EQ(nodeTypeOf(texture), QEL_MATERIAL_NODE_IMAGE_TEXTURE);
  const qeltest::Object image = rendererObject(inputOf(texture, "data").handle);
  EXPECT_EQ(image.width, 1u);
  EXPECT_EQ(image.height, 1u);
  ASSERT_EQ(image.pixels.size(), 3u);
  EXPECT_FLOAT_EQ(image.pixels[2], 1.0f);
  EXPECT_EQ(nodeTypeOf(inputOf(texture, "uv").handle), QEL_MATERIAL_NODE_INPUT_LOOKUP);

  // The alpha output is a plain float: the whole texture value, no component.
  mel("createNode lambert -n l; connectAttr missing.outAlpha l.diffuse;");
  // With a texture behind the diffuse, colour times diffuse can no longer fold and becomes a
  // multiply. A select node as its second operand would mean that the alpha was taken for a child
  // of a colour.
  const mxo::Shader shader = shaderOf("l");
  void* mul = inputOf(shader.getHandle(), "color").handle;
  ASSERT_EQ(nodeTypeOf(mul), QEL_MATERIAL_NODE_ARITHMETIC);
  EXPECT_EQ(nodeTypeOf(inputOf(mul, "color1").handle), QEL_MATERIAL_NODE_IMAGE_TEXTURE);
}

TEST_F(ShadingTest, VectorProduct) {
  mel("createNode vectorProduct -n point; setAttr point.operation 4; setAttr point.input1 1 2 3;"
      "createNode vectorProduct -n dot; setAttr dot.input1 1 2 3; setAttr dot.input2 4 5 6;"
      "createNode vectorProduct -n norm; setAttr norm.operation 0; setAttr norm.input1 3 0 4;"
      "setAttr norm.normalizeOutput 1;"
      "createNode vectorProduct -n cross; setAttr cross.operation 2; setAttr cross.input1 1 0 0;"
      "setAttr cross.input2 0 1 0;");
  EXPECT_TRUE(isConstant(valueOf("point"), 1, 2, 3, 0));
  // The dot product is Maya's default operation: 1 x 4 + 2 x 5 + 3 x 6 = 32, one number spread
  // over four components.
  EXPECT_TRUE(isConstant(valueOf("dot"), 32, 32, 32, 32));
  // Normalizing applies even with operation 0: the length of (3, 0, 4) is 5.
  EXPECT_TRUE(isConstant(valueOf("norm"), 0.6f, 0, 0.8f, 0));
  // The cross product is not folded even for two constants: the graph keeps a CROSS3 node where
  // the result would be (0, 0, 1).
  const mxo::Value cross = valueOf("cross");
  ASSERT_FALSE(cross.isConstant());
  EXPECT_EQ(arithmeticOp(cross), QEL_MATERIAL_NODE_OP_CROSS3);
}

TEST_F(ShadingTest, ArithmeticNodesFoldConstantsAndBuildNodesOtherwise) {
  mel("createNode addDoubleLinear -n add; setAttr add.input1 2; setAttr add.input2 3;"
      "createNode multDoubleLinear -n mul; setAttr mul.input1 4; connectAttr add.output mul.input2;"
      "createNode blendColors -n blend; setAttr blend.blender 0.25;"
      "createNode blendColors -n tex; createNode checker -n c; connectAttr c.outColor tex.color1;"
      "createNode multDoubleLinear -n node; connectAttr c.outAlpha node.input1; setAttr node.input2 2;");
  EXPECT_TRUE(isConstant(valueOf("add"), 5, 5, 5, 5));
  // Folding reaches through connections: add arrives as the constant 5, so mul is 4 x 5 = 20 with
  // no node built.
  EXPECT_TRUE(isConstant(valueOf("mul"), 20, 20, 20, 20));
  EXPECT_TRUE(isConstant(valueOf("blend"), 0.75f, 0, 0.25f, 0));
  EXPECT_EQ(nodeTypeOf(valueOf("tex").getNode().getHandle()), QEL_MATERIAL_NODE_BLEND_VALUE);
  const mxo::Value scaled = valueOf("node");
  ASSERT_FALSE(scaled.isConstant());
  EXPECT_EQ(arithmeticOp(scaled), QEL_MATERIAL_NODE_OP_MUL);
  EXPECT_TRUE(holds(inputOf(scaled.getNode().getHandle(), "color1"), 2, 2, 2, 2));
}

TEST_F(ShadingTest, NoiseIsTwoOctavesOfNoiseNodes) {
  mel("createNode noise -n n; createNode place2dTexture -n p; connectAttr p.outUV n.uvCoord;");
  const mxo::Value value = valueOf("n");
  void* blend = value.getNode().getHandle();
  ASSERT_EQ(nodeTypeOf(blend), QEL_MATERIAL_NODE_BLEND_VALUE);
  // threshold 0, amplitude 1: from 0 to 1.
  EXPECT_TRUE(holds(inputOf(blend, "color0"), 0, 0, 0, 0));
  EXPECT_TRUE(holds(inputOf(blend, "color1"), 1, 1, 1, 1));
  // The count covers live nodes and not this graph alone, so it fits because n is the one noise
  // node translated here.
  EXPECT_EQ(liveNodesOfType(QEL_MATERIAL_NODE_NOISE2D_TEXTURE), 2u);
}

TEST_F(ShadingTest, RampsAndUnknownNodesAreBakedBump2dIsNothing) {
  mel("createNode ramp -n r; createNode fractal -n f; createNode bump2d -n b; createNode testLayer -n m;"
      "createNode checker -n t; connectAttr t.outAlpha b.bumpValue;");
  auto bakedSize = [](const mxo::Value& v) {
    const qeltest::Object image = rendererObject(inputOf(v.getNode().getHandle(), "data").handle);
    return std::make_pair(image.width, image.height);
  };
  const mxo::Value ramp = valueOf("r");
  ASSERT_EQ(nodeTypeOf(ramp.getNode().getHandle()), QEL_MATERIAL_NODE_IMAGE_TEXTURE);
  EXPECT_EQ(bakedSize(ramp), std::make_pair(128u, 128u));
  EXPECT_EQ(inputOf(ramp.getNode().getHandle(), "uv").kind, "");
  EXPECT_EQ(bakedSize(valueOf("f")), std::make_pair(256u, 256u));
  // A plug-in material used as a texture is baked too.
  EXPECT_EQ(bakedSize(valueOf("m")), std::make_pair(256u, 256u));
  // bump2d is the exception to baking: even with a texture on bumpValue it gives no value, which
  // is why a material fed by it gets no normal.
  EXPECT_TRUE(valueOf("b").isNull());
}
