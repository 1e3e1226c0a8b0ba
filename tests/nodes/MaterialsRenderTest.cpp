// The materials rendered by the engine on the swatch sphere under a white
// sky, each checked for a property it must show: a dozen pixels square and
// a few passes.
#include <string>
#include <vector>

#include <TolvanePelorin/qel.h>

#include "NodesFixture.h"
#include "context/MarloxMesh.h"
#include "context/ShadingNode.h"
#include "wrapper/Image.h"
#include "wrapper/Light.h"

namespace {

struct Rgb {
  float r = 0, g = 0, b = 0;
  float sum() const { return r + g + b; }
};

constexpr int kW = 12, kH = 12;
// The outputs the shadow-catcher composite reads: colour, opacity, shadow
// catcher and background.
constexpr int kOpacityAov = 1, kShadowCatcherAov = 10, kBackgroundAov = 11;

}  // namespace

class MaterialsRenderTest : public NodesTest {
 protected:
  void SetUp() override {
    NodesTest::SetUp();
    scope.reset();
    context->cleanScene();
    ASSERT_TRUE(context->buildSwatchScene());
    scope = context->scope();
    for (int aov : {kOpacityAov, kShadowCatcherAov, kBackgroundAov}) context->setAovEnabled(aov, true);
    sky_ = context->getContext().createEnvironmentLight();
    sky_.setImage(mxo::Image(context->getContext(), 1.0f, 1.0f, 1.0f));
    context->getScene().attachLight(sky_);
    ASSERT_EQ(qelContextSetParameter1u(context->contextHandle(), "aasamples", 4), QEL_SUCCESS);
  }

  // The centre of the frame with the node's surface (and volume) shader on
  // the sphere; composite: the colour as the shadow-catcher composite gives it.
  Rgb render(const std::string& node, bool composite = false) {
    auto* mesh = dynamic_cast<MarloxMesh*>(context->findObject("mesh"));
    EXPECT_NE(mesh, nullptr);
    if (!mesh || mesh->getElements().empty()) return {};
    const mxo::Shader shader = context->getShader(this->node(node), true);
    EXPECT_TRUE(shader.isValid());
    mesh->getElements()[0].shape.setShader(shader);
    mesh->getElements()[0].shape.setVolumeShader(context->getVolumeShader(this->node(node), true));
    context->setResolution(kW, kH, false, 0);
    for (int i = 0; i < 6; ++i) context->render(true);
    std::vector<float> pixels(static_cast<size_t>(kW) * kH * 4);
    context->readFrameBuffer(pixels.data(), 0, kW, kH, MarloxContext::Region::whole(kW, kH), false, false, composite);
    mesh->getElements()[0].shape.setShader(mxo::Shader());
    Rgb c;
    for (int y = kH / 2 - 1; y <= kH / 2; ++y)
      for (int x = kW / 2 - 1; x <= kW / 2; ++x) {
        const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
        const float weight = composite ? 1.0f : (pixels[i + 3] > 0 ? pixels[i + 3] : 1.0f);
        c.r += pixels[i] / weight / 4;
        c.g += pixels[i + 1] / weight / 4;
        c.b += pixels[i + 2] / weight / 4;
      }
    return c;
  }

  mxo::EnvironmentLight sky_;
};

TEST_F(MaterialsRenderTest, TransparentBlendAndSingleType) {
  // The white sky through a red transparent sphere.
  mel("createNode QELTransparentMaterial -n t; setAttr t.color 1 0 0");
  const Rgb transparent = render("t");
  EXPECT_GT(transparent.r, 0.7f);
  EXPECT_LT(transparent.g + transparent.b, 0.1f);

  // The blend shows color0 at weight 0 and color1 at weight 1.
  mel("createNode QELBlendMaterial -n b; setAttr b.color0 1 0 0; setAttr b.color1 0 1 0");
  const Rgb first = render("b");
  mel("setAttr b.weight 1");
  const Rgb second = render("b");
  EXPECT_GT(first.r, 5 * first.g);
  EXPECT_GT(second.g, 5 * second.r);

  // An emissive single-type material glows by its power.
  mel("createNode QELMaterial -n m; setAttr m.type 6; setAttr m.color 0 1 0; setAttr m.wattsPerSqm 2");
  const Rgb glow = render("m");
  EXPECT_GT(glow.g, 1.5f);
  EXPECT_LT(glow.r + glow.b, 0.1f);
}

TEST_F(MaterialsRenderTest, ADenserVolumeLetsLessLightThrough) {
  mel("createNode QELVolumeMaterial -n v; setAttr v.transmissionColor 0.5 0.5 0.5; setAttr v.scatterColor 0 0 0");
  mel("setAttr v.density 0");
  const Rgb clear = render("v");
  mel("setAttr v.density 1");
  const Rgb thin = render("v");
  mel("setAttr v.density 4");
  const Rgb dense = render("v");
  EXPECT_GT(clear.sum(), 2.7f);  // the sky, unchanged
  EXPECT_LT(thin.sum(), 0.9f * clear.sum());
  EXPECT_LT(dense.sum(), 0.5f * thin.sum());
  // Scattering keeps the light in: a white scattering medium stays bright.
  mel("setAttr v.transmissionColor 1 1 1; setAttr v.scatterColor 1 1 1");
  EXPECT_GT(render("v").sum(), dense.sum() * 2);
}

TEST_F(MaterialsRenderTest, SubsurfaceColourTintsTheLightInside) {
  mel("createNode QELSubsurfaceMaterial -n s; setAttr s.surfaceIntensity 0.2; setAttr s.density 4;"
      "setAttr s.scatterAmount 1");
  const Rgb white = render("s");
  mel("setAttr s.subsurfaceColor 1 0.3 0.3");
  const Rgb red = render("s");
  EXPECT_LT(white.r, 1.5f * white.g);
  EXPECT_GT(red.r, 1.5f * red.g);
  EXPECT_GT(red.r, 0.1f);
}

TEST_F(MaterialsRenderTest, TheShadowCatcherVanishesIntoTheBackground) {
  // With nothing to cast a shadow on it, the composite shows the background
  // where the sphere is; a plain material stays.
  mel("createNode QELShadowCatcherMaterial -n c; createNode QELMaterial -n m; setAttr m.color 1 0 0");
  const Rgb catcher = render("c", true);
  EXPECT_NEAR(catcher.r, 1.0f, 0.05f);
  EXPECT_NEAR(catcher.g, 1.0f, 0.05f);
  EXPECT_NEAR(catcher.b, 1.0f, 0.05f);
  const Rgb plain = render("m", true);
  EXPECT_LT(plain.g, 0.2f);
}
