// Viewport 2.0's drawing of the image-based light.

#include <string>

#include <maya/MDrawRegistry.h>
#include <maya/MHWGeometry.h>
#include <maya/MRenderItem.h>

#include "LocatorsFixture.h"
#include "lights/LocatorSphere.h"

using MHWRender::MGeometry;
using mayahost::drawGeometryOverride;

namespace {

// Gives each test a new image-based light with its attributes at their defaults.
class IBLOverrideTest : public LocatorsTest {
 protected:
  void SetUp() override {
    LocatorsTest::SetUp();
    ASSERT_TRUE(registerType("QELIBL"));
    shape_ = create("QELIBL");
  }
  void setFile(const std::string& path) {
    // The path goes into the MEL string unescaped, so it must not contain quotes or backslashes.
    mel("setAttr -type \"string\" " + shape_ + ".filePath \"" + path + "\"");
  }
  std::string shape_;
};

std::vector<float> rgba(float r, float g, float b, float a) { return {r, g, b, a}; }

}  // namespace

TEST_F(IBLOverrideTest, NewLightShowsTheYellowWireSphereInEveryMode) {
  const auto draw = drawGeometryOverride(shape_);
  ASSERT_TRUE(draw.drawn);
  const auto* wires = draw.item("sphereWires");
  const auto* shaded = draw.item("sphereShaded");
  ASSERT_TRUE(wires && shaded);
  EXPECT_TRUE(wires->enabled);
  // Without an image the wires have to serve every display mode; once there is one they retreat to
  // wireframe mode.
  EXPECT_EQ(wires->drawMode, MGeometry::kAll);
  EXPECT_EQ(wires->primitive, MGeometry::kLines);
  EXPECT_EQ(wires->type, MHWRender::MRenderItem::DecorationItem);
  EXPECT_EQ(wires->shader, "solid");
  EXPECT_EQ(wires->parameters.at("solidColor"), rgba(1, 1, 0, 1));
  // The shaded item is present but switched off, which is why its mode, shader and texture can
  // still be checked.
  EXPECT_FALSE(shaded->enabled);
  EXPECT_EQ(shaded->drawMode, MGeometry::kShaded | MGeometry::kTextured);
  EXPECT_EQ(shaded->primitive, MGeometry::kTriangles);
  EXPECT_EQ(shaded->shader, "solidTexture");
  EXPECT_EQ(shaded->textures.at("map"), "");  // no file, no texture
}

TEST_F(IBLOverrideTest, GeometryHoldsBothSpheresAndIsFilledOnce) {
  const auto first = drawGeometryOverride(shape_);
  EXPECT_TRUE(first.populated);
  const auto* positions = first.stream(MGeometry::kPosition);
  const auto* uvs = first.stream(MGeometry::kTexture);
  ASSERT_TRUE(positions && uvs);
  const size_t textured = LocatorSphere::kTexturedVertexCount;
  // Both spheres share one position stream: the textured vertices come first, then the wire
  // sphere's, with three floats each.
  ASSERT_EQ(positions->data.size(), (textured + LocatorSphere::kVertexCount) * 3);
  EXPECT_EQ(positions->data[0], LocatorSphere::texturedPositions()[0]);
  // Float 5 is the z of the wire sphere's second vertex, found just past the textured block.
  EXPECT_EQ(positions->data[textured * 3 + 5], LocatorSphere::vertices()[5]);
  // Only the textured vertices have UVs, two floats each, so element 7 is the V of the fourth
  // vertex.
  ASSERT_EQ(uvs->data.size(), textured * 2);
  EXPECT_EQ(uvs->data[7], LocatorSphere::texturedUVs()[7]);

  const auto* wires = first.item("sphereWires");
  const auto* shaded = first.item("sphereShaded");
  ASSERT_EQ(wires->indices.size(), LocatorSphere::kWireIndexCount);
  // Wire indices count from the start of their own sphere, so in the shared stream each is shifted
  // by the number of textured vertices: 0 becomes textured.
  for (size_t k = 0; k < wires->indices.size(); ++k)
    ASSERT_EQ(wires->indices[k], LocatorSphere::wireIndices()[k] + textured) << k;
  // The textured sphere shares no vertices between triangles; its indices simply run from 0 to
  // textured - 1.
  ASSERT_EQ(shaded->indices.size(), textured);
  EXPECT_EQ(shaded->indices.front(), 0u);
  EXPECT_EQ(shaded->indices.back(), textured - 1);

  // File and intensity affect shader parameters and item state but not the shape, so the next draw
  // must keep the buffers already filled.
  setFile(writeFile("sky.hdr", "pixels"));
  mel("setAttr " + shape_ + ".intensity 3");
  const auto second = drawGeometryOverride(shape_);
  EXPECT_FALSE(second.populated);
  EXPECT_EQ(second.item("sphereWires")->indices.size(), LocatorSphere::kWireIndexCount);
}

TEST_F(IBLOverrideTest, ExistingImageShowsTheTexturedSphereInShadedModes) {
  const std::string image = writeFile("sky.hdr", "pixels");
  setFile(image);
  auto draw = drawGeometryOverride(shape_);
  const auto* wires = draw.item("sphereWires");
  const auto* shaded = draw.item("sphereShaded");
  // With an image the wires leave the shaded modes, where the textured sphere takes over.
  EXPECT_EQ(wires->drawMode, MGeometry::kWireframe);
  EXPECT_TRUE(wires->enabled);
  EXPECT_TRUE(shaded->enabled);
  EXPECT_EQ(shaded->textures.at("map"), image);
  EXPECT_EQ(shaded->parameters.at("UVScale")[0], 1.0f);
  // The negative V scale flips the image vertically against the sphere's UVs.
  EXPECT_EQ(shaded->parameters.at("UVScale")[1], -1.0f);
  EXPECT_FLOAT_EQ(shaded->parameters.at("UVOffset")[0], 0.3f);
  EXPECT_EQ(shaded->parameters.at("UVOffset")[1], 0.0f);
  EXPECT_EQ(shaded->parameters.at("colorGain")[0], 1.0f);

  mel("setAttr " + shape_ + ".intensity 2");
  // Assigning draw replaces the result that wires and shaded were taken from, so from here on the
  // items are looked up afresh.
  draw = drawGeometryOverride(shape_);
  const auto& gain = draw.item("sphereShaded")->parameters.at("colorGain");
  // Intensity 2 scales red, green and blue alike; any further component of the gain is left out of
  // the comparison.
  EXPECT_EQ(std::vector<float>(gain.begin(), gain.begin() + 3), (std::vector<float>{2, 2, 2}));

  // Turning display off with a valid image gives the same picture as having no image: wires in
  // every mode and no textured sphere.
  mel("setAttr " + shape_ + ".display 0");
  draw = drawGeometryOverride(shape_);
  EXPECT_EQ(draw.item("sphereWires")->drawMode, MGeometry::kAll);
  EXPECT_FALSE(draw.item("sphereShaded")->enabled);

  mel("setAttr " + shape_ + ".display 1");
  draw = drawGeometryOverride(shape_);
  EXPECT_TRUE(draw.item("sphereShaded")->enabled);
  EXPECT_EQ(draw.item("sphereWires")->drawMode, MGeometry::kWireframe);
}

TEST_F(IBLOverrideTest, MissingFileShowsOnlyTheWires) {
  // The folder and a similarly named file exist, but the path itself does not.
  setFile(writeFile("present.hdr", "x") + ".missing");
  const auto draw = drawGeometryOverride(shape_);
  EXPECT_FALSE(draw.item("sphereShaded")->enabled);
  EXPECT_EQ(draw.item("sphereWires")->drawMode, MGeometry::kAll);
}

TEST_F(IBLOverrideTest, ChangingTheFileReplacesTheTexture) {
  const std::string a = writeFile("a.hdr", "a");
  const std::string b = writeFile("b.hdr", "b");
  setFile(a);
  // This draw makes the first texture live. Without it the count of 1 below would not show that
  // the old texture was released.
  drawGeometryOverride(shape_);
  setFile(b);
  auto draw = drawGeometryOverride(shape_);
  EXPECT_EQ(draw.item("sphereShaded")->textures.at("map"), b);
  EXPECT_EQ(mayahost::liveTextureCount(), 1);  // the old one went with its last holder
  // An image the texture manager cannot load: the item stays on with no map.
  setFile(writeFile("empty.hdr", ""));
  draw = drawGeometryOverride(shape_);
  EXPECT_TRUE(draw.item("sphereShaded")->enabled);
  EXPECT_EQ(draw.item("sphereShaded")->textures.at("map"), "");
}

TEST_F(IBLOverrideTest, DeregisteringTheOverrideDeletesItsObjects) {
  setFile(writeFile("sky.hdr", "pixels"));
  ASSERT_TRUE(drawGeometryOverride(shape_).drawn);
  EXPECT_EQ(mayahost::liveTextureCount(), 1);  // held by the textured item's shader
  // Deregistering takes the same classification and registrant name as the registration; a
  // mismatch would leave the override in place.
  ASSERT_TRUE(
      MHWRender::MDrawRegistry::deregisterGeometryOverrideCreator("drawdb/geometry/MarloxIBL", "MarloxIBLNode"));
  EXPECT_EQ(mayahost::liveTextureCount(), 0);
  // The node still exists, but with no override registered for its classification nothing draws
  // it.
  EXPECT_FALSE(drawGeometryOverride(shape_).drawn);
}
