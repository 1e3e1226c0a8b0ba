// The standard material's main switches rendered by the engine on the
// swatch sphere under a white sky, each against the same material with the
// switch off: a few dozen pixels and a few passes.
#include <string>
#include <vector>

#include <TolvanePelorin/qel.h>

#include "NodesFixture.h"
#include "context/MarloxMesh.h"
#include "wrapper/Image.h"
#include "wrapper/Light.h"

namespace {

struct Rgb {
  float r = 0, g = 0, b = 0;
  float sum() const { return r + g + b; }
};

}  // namespace

class StandardMaterialRenderTest : public NodesTest {
 protected:
  void SetUp() override {
    NodesTest::SetUp();
    scope.reset();
    context->cleanScene();
    ASSERT_TRUE(context->buildSwatchScene());
    scope = context->scope();
    // A white sky behind the sphere, to be seen through and reflected.
    sky_ = context->getContext().createEnvironmentLight();
    sky_.setImage(mxo::Image(context->getContext(), 1.0f, 1.0f, 1.0f));
    context->getScene().attachLight(sky_);
    ASSERT_EQ(qelContextSetParameter1u(context->contextHandle(), "aasamples", 4), QEL_SUCCESS);
  }

  // The centre of the frame (on the sphere) with the material of the setup.
  Rgb render(const std::string& setup) {
    mel("createNode QELUberMaterial -n m; " + setup);
    auto* mesh = dynamic_cast<MarloxMesh*>(context->findObject("mesh"));
    EXPECT_NE(mesh, nullptr);
    if (!mesh || mesh->getElements().empty()) return {};
    const mxo::Shader shader = context->getShader(node("m"), true);
    EXPECT_TRUE(shader.isValid());
    mesh->getElements()[0].shape.setShader(shader);
    const int w = 12, h = 12;
    context->setResolution(w, h, false, 0);
    for (int i = 0; i < 4; ++i) context->render(true);
    std::vector<float> pixels(static_cast<size_t>(w) * h * 4);
    context->readFrameBuffer(pixels.data(), 0, w, h, MarloxContext::Region::whole(w, h), false, false, false);
    mel("delete m");
    // The four pixels around the centre, each its sum over its weight (the
    // frame buffer accumulates samples).
    Rgb c;
    for (int y = h / 2 - 1; y <= h / 2; ++y)
      for (int x = w / 2 - 1; x <= w / 2; ++x) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        const float weight = pixels[i + 3] > 0 ? pixels[i + 3] : 1.0f;
        c.r += pixels[i] / weight / 4;
        c.g += pixels[i + 1] / weight / 4;
        c.b += pixels[i + 2] / weight / 4;
      }
    return c;
  }

  mxo::EnvironmentLight sky_;
};

TEST_F(StandardMaterialRenderTest, TheMainSwitchesAgainstTheSameMaterialWithTheSwitchOff) {
  // Diffuse: a red sphere, black without the layer.
  const Rgb diffuse = render("setAttr m.diffuseColor 1 0 0");
  const Rgb noDiffuse = render("setAttr m.diffuseColor 1 0 0; setAttr m.diffuse 0");
  EXPECT_GT(diffuse.r, 0.1f);
  EXPECT_GT(diffuse.r, 5 * (diffuse.g + diffuse.b));
  EXPECT_LT(noDiffuse.sum(), 0.02f);

  // Reflection, rough and metal: the sky tinted by the metal's colour.
  const std::string metal =
      "setAttr m.diffuse 0; setAttr m.reflectColor 1 0.6 0.1; setAttr m.reflectRoughness 0.3;"
      "setAttr m.reflectMetalMaterial 1; setAttr m.reflectMetalness 1;";
  const Rgb reflection = render(metal + "setAttr m.reflections 1");
  const Rgb noReflection = render(metal + "setAttr m.reflections 0");
  EXPECT_GT(reflection.r, 0.3f);
  EXPECT_GT(reflection.r, 2 * reflection.b);
  EXPECT_LT(noReflection.sum(), 0.02f);
  // Without metalness the reflection is a dielectric's: weak and untinted.
  const Rgb dielectric = render("setAttr m.diffuse 0; setAttr m.reflectColor 1 0.6 0.1; setAttr m.reflections 1;"
                                "setAttr m.reflectRoughness 0.3; setAttr m.reflectMetalMaterial 0");
  EXPECT_LT(dielectric.r, reflection.r / 2);

  // Refraction: the sky seen through blue glass in place of the grey diffuse.
  const std::string glass = "setAttr m.refractColor 0.1 0.2 1; setAttr m.refractRoughness 0;";
  const Rgb refraction = render(glass + "setAttr m.refraction 1");
  const Rgb noRefraction = render(glass + "setAttr m.refraction 0");
  EXPECT_GT(refraction.b, 2 * refraction.r);
  EXPECT_LT(noRefraction.b, 1.5f * noRefraction.r);

  // Emission: green light from a sphere that reflects nothing.
  const std::string glow = "setAttr m.diffuse 0; setAttr m.emissiveColor 0 1 0; setAttr m.emissiveWeight 1;";
  const Rgb emission = render(glow + "setAttr m.emissive 1");
  const Rgb noEmission = render(glow + "setAttr m.emissive 0");
  EXPECT_GT(emission.g, 0.5f);
  EXPECT_GT(emission.g, 5 * (emission.r + emission.b));
  EXPECT_LT(noEmission.sum(), 0.02f);

  // Transparency: the white sky through a red sphere.
  const std::string seeThrough = "setAttr m.diffuseColor 1 0 0; setAttr m.transparencyLevel 1;";
  const Rgb transparency = render(seeThrough + "setAttr m.transparencyEnable 1");
  const Rgb noTransparency = render(seeThrough + "setAttr m.transparencyEnable 0");
  EXPECT_GT(transparency.g, 0.5f);
  EXPECT_LT(noTransparency.g, 0.05f);
}
