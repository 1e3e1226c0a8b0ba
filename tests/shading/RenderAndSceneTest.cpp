// Translated materials rendered by the engine on the swatch sphere, and a
// shading network read from a scene file as the host writes it.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

#include <mayahost/Session.h>

#include <TolvanePelorin/qel.h>

#include "ShadingFixture.h"
#include "context/MarloxMesh.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

// A w x h image of one 8-bit colour.
void writeSolid(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  // The bytes are interleaved RGB, w x h x 3 of them. A failed ASSERT below leaves this function
  // alone while the calling test runs on, and the macro needs a function that returns void.
  std::vector<unsigned char> pixels;
  for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, g, b});
  auto out = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->open(path, OIIO::ImageSpec(w, h, 3, OIIO::TypeDesc::UINT8)));
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, pixels.data()));
  out->close();
}

}  // namespace

class ShadingRenderTest : public ShadingTest {
 protected:
  // The swatch scene (a sphere in the middle of the frame, lit), its sphere
  // wearing the translation of the material, rendered at a few dozen
  // pixels; the colour of the frame's centre.
  std::vector<float> renderCentre(const std::string& material) {
    // The old scope is released before its scene is cleaned, and a new one is taken once the
    // swatch scene is built. The shader is requested after that, so it is translated for the scene
    // that gets rendered.
    scope.reset();
    context->cleanScene();
    EXPECT_TRUE(context->buildSwatchScene());
    scope = context->scope();
    auto* mesh = dynamic_cast<MarloxMesh*>(context->findObject("mesh"));
    EXPECT_NE(mesh, nullptr);
    // On failure the result is empty, so callers assert a size of 3 before they index it.
    if (!mesh || mesh->getElements().empty()) return {};
    const mxo::Shader shader = context->getShader(node(material), false);
    EXPECT_TRUE(shader.isValid());
    mesh->getElements()[0].shape.setShader(shader);
    EXPECT_EQ(qelContextSetParameter1u(context->contextHandle(), "aasamples", 4), QEL_SUCCESS);
    const int w = 16, h = 16;
    context->setResolution(w, h, false, 0);
    for (int i = 0; i < 4; ++i) context->render(true);
    std::vector<float> pixels(static_cast<size_t>(w) * h * 4);
    context->readFrameBuffer(pixels.data(), 0, w, h, MarloxContext::Region::whole(w, h), false, true, false);
    // For 16 x 16 this is pixel 8 x 16 + 8 = 136, so float index 544. With an even size the true
    // middle lies between pixels, and this one is just past it; its alpha is left out of the
    // result.
    const size_t centre = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
    return {pixels[centre], pixels[centre + 1], pixels[centre + 2]};
  }
};

TEST_F(ShadingRenderTest, TranslatedMaterialsRenderOnASphere) {
  mel("createNode lambert -n red; setAttr red.color 1 0 0;"
      "createNode blinn -n blue; setAttr blue.color 0 0 1; setAttr blue.specularColor 0 0 0;");
  // Each colour gets two checks: a floor of 0.05, so that an almost black frame does not pass on
  // ratio alone, and a factor of 10 over the other channels together, so that grey does not pass
  // on brightness. The blinn's specular colour is black because a white highlight would spoil the
  // ratio.
  const std::vector<float> red = renderCentre("red");
  ASSERT_EQ(red.size(), 3u);
  EXPECT_GT(red[0], 0.05f);
  EXPECT_GT(red[0], 10 * (red[1] + red[2]));
  const std::vector<float> blue = renderCentre("blue");
  ASSERT_EQ(blue.size(), 3u);
  EXPECT_GT(blue[2], 0.05f);
  EXPECT_GT(blue[2], 10 * (blue[0] + blue[1]));
}

TEST_F(ShadingRenderTest, AFileTextureThroughTheHostsTextureManagerRenders) {
  const std::string path = scratchFile("green.png");
  writeSolid(path, 4, 4, 0, 255, 0);
  mel("createNode lambert -n l; createNode file -n f; createNode place2dTexture -n p;"
      "setAttr -type \"string\" f.fileTextureName \"" + path + "\";"
      "connectAttr p.outUV f.uvCoord; connectAttr f.outColor l.color;");
  // The flat image used when a file cannot be loaded has blue at 1, so the ratio below fails
  // unless the picture itself is read.
  const std::vector<float> green = renderCentre("l");
  ASSERT_EQ(green.size(), 3u);
  EXPECT_GT(green[1], 0.05f);
  EXPECT_GT(green[1], 10 * (green[0] + green[2]));
}

TEST_F(ShadingTest, AShadingNetworkReadFromAHostSceneFileTranslates) {
  const std::string image = scratchFile("stripes.png");
  writeSolid(image, 2, 2, 200, 100, 50);
  std::ifstream in(SHADING_SCENES_DIR "/shading_network.ma");
  std::stringstream text;
  text << in.rdbuf();
  std::string scene = text.str();
  // The scene text must hold the marker: replace throws std::out_of_range when find returns npos.
  // The 7 is the marker's length, and the first occurrence alone is replaced.
  scene.replace(scene.find("@IMAGE@"), 7, image);
  const std::string path = scratchFile("shading_network.ma");
  // The stream is a temporary, closed at the end of this statement, so the file is written out
  // before openScene reads it.
  std::ofstream(path) << scene;

  std::string error;
  ASSERT_TRUE(session().openScene(path, &error)) << error;
  // front() is evaluated only when the check fails, so it is not called on an empty list.
  EXPECT_TRUE(errors().empty()) << errors().front();
  // Every attribute of the shading nodes is the host's own.
  for (const std::string& line : infos())
    for (const char* type : {"lambert", "blinn", "file", "place2dTexture", "checker", "multiplyDivide", "bump2d",
                             "shadingEngine", "materialInfo"})
      EXPECT_EQ(line.find(std::string(" ") + type + " ("), std::string::npos) << line;

  // lambert2: a diffuse of the file's texture over the repeated UVs.
  const mxo::Shader lambert = shaderOf("lambert2");
  ASSERT_EQ(nodeTypeOf(lambert.getHandle()), QEL_MATERIAL_NODE_DIFFUSE);
  void* mul = inputOf(lambert.getHandle(), "color").handle;
  ASSERT_EQ(inputOf(mul, "op").u, QEL_MATERIAL_NODE_OP_MUL);
  void* texture = inputOf(mul, "color0").handle;
  ASSERT_EQ(nodeTypeOf(texture), QEL_MATERIAL_NODE_IMAGE_TEXTURE);
  const qeltest::Object picture = rendererObject(inputOf(texture, "data").handle);
  // A width of 2 shows that the picture itself was loaded, since a failed load gives a 1 x 1
  // image.
  EXPECT_EQ(picture.width, 2u);
  ASSERT_FALSE(picture.pixels.empty());
  EXPECT_NEAR(picture.pixels[0], 200 / 255.0f, 1e-6);
  void* uv = inputOf(texture, "uv").handle;
  EXPECT_EQ(inputOf(uv, "op").u, QEL_MATERIAL_NODE_OP_MUL);
  EXPECT_TRUE(holds(inputOf(uv, "color1"), 2, 3, 0, 0));
  EXPECT_TRUE(holds(inputOf(mul, "color1"), 0.8f, 0.8f, 0.8f, 0.8f));

  // blinn1: its colour through the multiplyDivide of the checker; its bump
  // sets no normal.
  const mxo::Shader blinn = shaderOf("blinn1");
  ASSERT_EQ(nodeTypeOf(blinn.getHandle()), QEL_MATERIAL_NODE_BLEND);
  EXPECT_EQ(inputOf(blinn.getHandle(), "normal").kind, "");
  void* specular = inputOf(blinn.getHandle(), "color1").handle;
  EXPECT_TRUE(holds(inputOf(specular, "color"), 0.2f, 0.2f, 0.2f, 0));
  EXPECT_TRUE(holds(inputOf(specular, "roughness"), 0.20147f, 0.20147f, 0.20147f, 0.20147f));
  EXPECT_EQ(liveNodesOfType(QEL_MATERIAL_NODE_CHECKER_TEXTURE), 1u);
}
