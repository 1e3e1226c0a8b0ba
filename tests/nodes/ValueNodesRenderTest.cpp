// The value nodes rendered by the engine: the swatch sphere emits what a
// node gives (through a standard material with nothing but emission, on a
// black background), and each render checks a property the node must show.
// 12 x 12 pixels, a few passes.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <TolvanePelorin/qel.h>

#include "NodesFixture.h"
#include "context/MarloxMesh.h"

namespace {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

constexpr int kSize = 12;

}  // namespace

class ValueNodesRenderTest : public NodesTest {
 protected:
  void SetUp() override {
    NodesTest::SetUp();
    scope.reset();
    context->cleanScene();
    ASSERT_TRUE(context->buildSwatchScene());
    scope = context->scope();
    ASSERT_EQ(qelContextSetParameter1u(context->contextHandle(), "aasamples", 4), QEL_SUCCESS);
  }

  // Every pixel, rows from the top, with the material "m" made by the setup
  // (an emitting standard material named m is there to connect to).
  std::vector<Rgb> render(const std::string& setup) {
    mel("createNode QELUberMaterial -n m; setAttr m.diffuse 0; setAttr m.emissive 1; setAttr m.emissiveWeight 1;" +
        setup);
    std::vector<Rgb> out;
    auto* mesh = dynamic_cast<MarloxMesh*>(context->findObject("mesh"));
    EXPECT_NE(mesh, nullptr);
    if (!mesh || mesh->getElements().empty()) return out;
    const mxo::Shader shader = context->getShader(node("m"), true);
    EXPECT_TRUE(shader.isValid());
    mesh->getElements()[0].shape.setShader(shader);
    context->setResolution(kSize, kSize, false, 0);
    for (int i = 0; i < 3; ++i) context->render(true);
    std::vector<float> pixels(static_cast<size_t>(kSize) * kSize * 4);
    context->readFrameBuffer(pixels.data(), 0, kSize, kSize, MarloxContext::Region::whole(kSize, kSize), false, false,
                             false);
    for (size_t i = 0; i < pixels.size(); i += 4) {
      const float weight = pixels[i + 3] > 0 ? pixels[i + 3] : 1.0f;
      out.push_back({pixels[i] / weight, pixels[i + 1] / weight, pixels[i + 2] / weight});
    }
    mel("delete `ls -type QELUberMaterial -type QELChecker -type QELDot -type QELGradient -type QELNoise "
        "-type QELFresnel -type QELFresnelSchlick -type QELLookup -type QELTexture -type QELNormal -type QELBump "
        "-type QELArithmetic -type QELBlendValue -type QELPassthrough -type plusMinusAverage`");
    return out;
  }
  // The mean of the four pixels at the centre of the frame, on the sphere.
  static Rgb centre(const std::vector<Rgb>& pixels) {
    Rgb c;
    if (pixels.size() != static_cast<size_t>(kSize) * kSize) return c;
    for (int y = kSize / 2 - 1; y <= kSize / 2; ++y)
      for (int x = kSize / 2 - 1; x <= kSize / 2; ++x) {
        const Rgb& p = pixels[static_cast<size_t>(y) * kSize + x];
        c.r += p.r / 4;
        c.g += p.g / 4;
        c.b += p.b / 4;
      }
    return c;
  }
  // The pixels wholly on the sphere: those that a white emission fills.
  std::vector<bool> sphereMask() {
    const std::vector<Rgb> white = render("setAttr m.emissiveColor 1 1 1");
    std::vector<bool> mask;
    for (const Rgb& p : white) mask.push_back(p.r > 0.999f);
    return mask;
  }
  // The node's texture coordinates held at the constant (u, v).
  static std::string constantUv(const std::string& node, float u, float v) {
    return "createNode plusMinusAverage -n pair; setAttr pair.operation 1; setAttr pair.input2D[0] " +
           std::to_string(u) + " " + std::to_string(v) + "; connectAttr pair.output2D " + node + ".uvCoord;";
  }
  // The same, with the node's output as the material's emission.
  static std::string atUv(const std::string& node, float u, float v) {
    return constantUv(node, u, v) + "connectAttr " + node + ".out m.emissiveColor;";
  }
};

TEST_F(ValueNodesRenderTest, TheCheckerShowsTwoValuesAtKnownUVsAndBothOnTheSphere) {
  // (0.25, 0.5) lies in a cell of even parity, (0.07, 0.5) in an odd one.
  EXPECT_NEAR(centre(render("createNode QELChecker -n c;" + atUv("c", 0.25f, 0.5f))).r, 1.0f, 1e-3);
  EXPECT_NEAR(centre(render("createNode QELChecker -n c;" + atUv("c", 0.07f, 0.5f))).g, 0.0f, 1e-3);
  // On the sphere's own UVs, both values show.
  const std::vector<bool> mask = sphereMask();
  const std::vector<Rgb> pixels = render("createNode QELChecker -n c; connectAttr c.out m.emissiveColor");
  ASSERT_EQ(pixels.size(), mask.size());
  float low = 1, high = 0;
  for (size_t i = 0; i < pixels.size(); ++i)
    if (mask[i]) {
      low = std::min(low, pixels[i].r);
      high = std::max(high, pixels[i].r);
    }
  EXPECT_LT(low, 0.2f);
  EXPECT_GT(high, 0.8f);
}

TEST_F(ValueNodesRenderTest, DotGradientAndNoiseAtKnownUVs) {
  EXPECT_NEAR(centre(render("createNode QELDot -n d;" + atUv("d", 0.5f, 0.5f))).r, 1.0f, 1e-3);
  EXPECT_NEAR(centre(render("createNode QELDot -n d;" + atUv("d", 0.05f, 0.05f))).r, 0.0f, 1e-3);
  // uvScale 4 puts (0.125, 0.125) at the centre of a dot.
  EXPECT_NEAR(centre(render("createNode QELDot -n d; setAttr d.uvScale 4;" + atUv("d", 0.125f, 0.125f))).r, 1.0f,
              1e-3);
  const Rgb gradient =
      centre(render("createNode QELGradient -n g; setAttr g.color0 1 0 0; setAttr g.color1 0 0 1;" +
                    atUv("g", 0.25f, 0.5f)));
  EXPECT_NEAR(gradient.r, 0.75f, 1e-3);
  EXPECT_NEAR(gradient.b, 0.25f, 1e-3);
  // Noise is 0 at the lattice points, which maps to half its colour; on the
  // sphere it varies, within its colour.
  EXPECT_NEAR(centre(render("createNode QELNoise -n n;" + atUv("n", 0, 0))).g, 0.5f * 0.644f, 1e-3);
  const std::vector<bool> mask = sphereMask();
  const std::vector<Rgb> pixels = render("createNode QELNoise -n n; setAttr n.color 1 1 1;"
                                         "createNode place2dTexture -n p; setAttr p.repeatUV 4 4;"
                                         "connectAttr p.outUV n.uvCoord; connectAttr n.out m.emissiveColor");
  float low = 1, high = 0;
  for (size_t i = 0; i < pixels.size() && i < mask.size(); ++i)
    if (mask[i]) {
      low = std::min(low, pixels[i].r);
      high = std::max(high, pixels[i].r);
    }
  EXPECT_GE(low, 0.0f);
  EXPECT_LE(high, 1.0f);
  EXPECT_GT(high - low, 0.1f);
  mel("delete p");
}

TEST_F(ValueNodesRenderTest, TheFresnelTermsAreBrighterAtGrazingAngles) {
  const std::vector<bool> mask = sphereMask();
  for (const std::string type : {"QELFresnel", "QELFresnelSchlick"}) {
    SCOPED_TRACE(type);
    const std::vector<Rgb> pixels =
        render("createNode " + type + " -n f; setAttr m.emissiveColor 1 1 1;" +
               (type == "QELFresnelSchlick" ? "setAttr f.reflectance 0.04;" : "") + "connectAttr f.out m.emissiveWeight");
    // Facing the camera the term is about 0.04 (an index of 1.5); towards the
    // sphere's outline it rises (the outermost pixels wholly on the sphere
    // see it at about 60 degrees).
    const Rgb facing = centre(pixels);
    EXPECT_NEAR(facing.r, 0.04f, 0.01f);
    float outline = 0;
    for (size_t i = 0; i < pixels.size() && i < mask.size(); ++i)
      if (mask[i]) outline = std::max(outline, pixels[i].r);
    EXPECT_GT(outline, 2 * facing.r);
  }
}

TEST_F(ValueNodesRenderTest, NormalAndBumpMapsBendTheNormalThatShadingSees) {
  // A tangent-space normal map of (1, 0.5, 0.5) lays the normal along the
  // surface: a Fresnel term about it sees grazing light at the centre too.
  const std::string file = scratchFile("tangent.ppm");
  std::ofstream(file) << "P3\n1 1\n255\n255 128 128\n";
  const std::string fresnel = "createNode QELFresnel -n f; setAttr m.emissiveColor 1 1 1;"
                              "connectAttr f.out m.emissiveWeight;";
  const float flat = centre(render(fresnel)).r;
  const std::string texture = "createNode QELTexture -n t; setAttr t.filename -type \"string\" \"" + file + "\";";
  const float mapped =
      centre(render(fresnel + texture + "createNode QELNormal -n nm; connectAttr t.out nm.color;"
                                        "connectAttr nm.out f.normalMap")).r;
  EXPECT_GT(mapped, flat + 0.3f);
  // At strength 0 the map bends nothing.
  const float weak = centre(render(fresnel + texture +
                                   "createNode QELNormal -n nm; setAttr nm.strength 0; connectAttr t.out nm.color;"
                                   "connectAttr nm.out f.normalMap")).r;
  EXPECT_NEAR(weak, flat, 0.02f);
  // A bump map of a steep height (a gradient to 10, eight times across the
  // sphere) tilts the normal as well; at strength 0 it does not.
  const std::string bump = "createNode QELGradient -n g; setAttr g.color1 10 10 10; createNode place2dTexture -n p;"
                           "setAttr p.repeatUV 8 8; connectAttr p.outUV g.uvCoord; createNode QELBump -n b;"
                           "connectAttr g.out b.color; connectAttr b.out f.normalMap;";
  EXPECT_GT(centre(render(fresnel + bump)).r, flat + 0.3f);
  mel("delete p");
  EXPECT_NEAR(centre(render(fresnel + bump + "setAttr b.strength 0")).r, flat, 0.02f);
  mel("delete p");
}

TEST_F(ValueNodesRenderTest, TextureArithmeticAndBlendValues) {
  // The image's two pixels, red and blue; halfway between them the bilinear
  // filter mixes them.
  const std::string file = scratchFile("two.ppm");
  std::ofstream(file) << "P3\n2 1\n255\n255 0 0 0 0 255\n";
  const std::string texture = "createNode QELTexture -n t; setAttr t.filename -type \"string\" \"" + file + "\";";
  const Rgb left = centre(render(texture + atUv("t", 0.25f, 0.5f)));
  const Rgb right = centre(render(texture + atUv("t", 0.75f, 0.5f)));
  const Rgb middle = centre(render(texture + atUv("t", 0.5f, 0.5f)));
  EXPECT_NEAR(left.r, 1.0f, 1e-3);
  EXPECT_NEAR(left.b, 0.0f, 1e-3);
  EXPECT_NEAR(right.b, 1.0f, 1e-3);
  EXPECT_NEAR(middle.r, 0.5f, 1e-3);
  EXPECT_NEAR(middle.b, 0.5f, 1e-3);

  const Rgb product = centre(render("createNode QELArithmetic -n a; setAttr a.operation 2; setAttr a.inputA 0.5 0.5 0.5;"
                                    "setAttr a.inputB 1 0.5 0; connectAttr a.out m.emissiveColor"));
  EXPECT_NEAR(product.r, 0.5f, 1e-3);
  EXPECT_NEAR(product.g, 0.25f, 1e-3);
  EXPECT_NEAR(product.b, 0.0f, 1e-3);
  // A blend value weighted by a checker: inputA on one cell, inputB on the other.
  const std::string blend = "createNode QELBlendValue -n bv; setAttr bv.inputA 0 1 0; setAttr bv.inputB 0 0 1;"
                            "connectAttr c.outR bv.weight; connectAttr bv.out m.emissiveColor;";
  const Rgb even = centre(render("createNode QELChecker -n c;" + constantUv("c", 0.25f, 0.5f) + blend));
  const Rgb odd = centre(render("createNode QELChecker -n c;" + constantUv("c", 0.07f, 0.5f) + blend));
  EXPECT_NEAR(even.b, 1.0f, 1e-3);
  EXPECT_NEAR(odd.g, 1.0f, 1e-3);
}
