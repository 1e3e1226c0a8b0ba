// The Viewport 2.0 surface shading overrides of the standard, single-type
// and blend materials, drawn through the host's shading node overrides:
// fragments, mappings, forced parameters and fragment rebuilds.
#include <string>
#include <vector>

#include <maya/MDrawRegistry.h>
#include <mayahost/ShadingViewport.h>

#include "NodesFixture.h"
#include "nodes/ShadingNodeCatalogue.h"
#include "shell/Registrations.h"

class SurfaceShadingOverridesTest : public NodesTest {
 protected:
  void SetUp() override {
    NodesTest::SetUp();
    for (const char* type : {"QELMaterial", "QELBlendMaterial", "QELUberMaterial"}) {
      const Galvor::ShadingNodeEntry* row = Galvor::findShadingNode(type);
      const DrawClassification* draw = drawClassificationOf(type);
      // Fatal, since the registration below dereferences both pointers. A type without a catalogue
      // row, a draw classification or an override creator stops the setup here, with its name in
      // the message.
      ASSERT_TRUE(row && draw && row->surfaceShadingOverride) << type;
      ASSERT_TRUE(MHWRender::MDrawRegistry::registerSurfaceShadingNodeOverrideCreator(
          draw->classification, draw->registrantId, row->surfaceShadingOverride));
    }
  }
  void TearDown() override {
    // Overrides outlive a single draw, as the builds counts in the tests show, so they are
    // released first, while their creators are still registered and the base fixture's scene still
    // exists.
    mayahost::releaseShadingNodeOverrides();
    for (const char* type : {"QELMaterial", "QELBlendMaterial", "QELUberMaterial"}) {
      const DrawClassification* draw = drawClassificationOf(type);
      // Must use the same classification and registrant id as SetUp, since the pair identifies the
      // registration to remove.
      MHWRender::MDrawRegistry::deregisterSurfaceShadingNodeOverrideCreator(draw->classification,
                                                                            draw->registrantId);
    }
    NodesTest::TearDown();
  }
};

using Floats = std::vector<float>;

TEST_F(SurfaceShadingOverridesTest, StandardMaterialFollowsItsSwitches) {
  mel("createNode QELUberMaterial -n m; setAttr m.diffuseColor 0.2 0.4 0.6");
  mayahost::ShadingDraw d = mayahost::drawShadingNodeOverride("m");
  ASSERT_TRUE(d.drawn);
  EXPECT_EQ(d.fragment, "mayaBlinnSurface");
  EXPECT_EQ(d.drawApis, 7);
  EXPECT_EQ(d.primaryColorParameter, "color");
  EXPECT_EQ(d.transparencyParameter, "transparency");
  // Diffuse only: the diffuse colour, no incandescence, black specular.
  ASSERT_NE(d.mapping("color"), nullptr);
  EXPECT_EQ(d.mapping("color")->attribute, "diffuseColor");
  // A mapping with an empty attribute name still exists, but no attribute of the node feeds it.
  // Its value is the one the override forces, here black incandescence.
  EXPECT_EQ(d.mapping("incandescence")->attribute, "");
  EXPECT_EQ(d.mapping("transparency")->attribute, "");
  EXPECT_EQ(d.parameter("color"), (Floats{0.2f, 0.4f, 0.6f}));
  EXPECT_EQ(d.parameter("incandescence"), (Floats{0, 0, 0}));
  EXPECT_EQ(d.parameter("specularColor"), (Floats{0, 0, 0}));
  EXPECT_FALSE(d.transparent);

  // A value change keeps the fragment; a switch rebuilds it.
  mel("setAttr m.diffuseColor 1 0 0");
  d = mayahost::drawShadingNodeOverride("m");
  // The fragment is kept, yet the new colour must still arrive, so parameters are refreshed on
  // each draw apart from any rebuild.
  EXPECT_FALSE(d.rebuilt);
  EXPECT_EQ(d.parameter("color"), (Floats{1, 0, 0}));
  mel("setAttr m.diffuse 0; setAttr m.emissive 1; setAttr m.emissiveColor 0 1 0; setAttr m.reflections 1;"
      "setAttr m.reflectColor 0.5 0.5 0.5; setAttr m.transparencyEnable 1; setAttr m.transparencyLevel 0.25");
  d = mayahost::drawShadingNodeOverride("m");
  EXPECT_TRUE(d.rebuilt);
  // The first draw made one build, the value change none, and the several switches set together
  // one more, which gives 2.
  EXPECT_EQ(d.builds, 2);
  EXPECT_EQ(d.mapping("color")->attribute, "");
  EXPECT_EQ(d.parameter("color"), (Floats{1, 1, 1}));  // white, not black
  EXPECT_EQ(d.mapping("incandescence")->attribute, "emissiveColor");
  EXPECT_EQ(d.parameter("incandescence"), (Floats{0, 1, 0}));
  EXPECT_EQ(d.mapping("specularColor")->attribute, "reflectColor");
  EXPECT_EQ(d.parameter("specularColor"), (Floats{0.5f, 0.5f, 0.5f}));
  // The single transparencyLevel is spread over the three components of the fragment's colour
  // parameter.
  EXPECT_EQ(d.parameter("transparency"), (Floats{0.25f, 0.25f, 0.25f}));
  EXPECT_TRUE(d.transparent);
}

TEST_F(SurfaceShadingOverridesTest, SingleTypeMaterialOverTheTypes) {
  struct Case {
    int type;
    const char* fragment;
    const char* primary;
    const char* transparency;
    Floats color, specularColor, rollOff;
  };
  const Floats grey{0.644f, 0.644f, 0.644f}, black{0, 0, 0}, blinnSpecular{0.5f, 0.5f, 0.5f};
  // The empty rollOff for type 7 means that parameter holds no value with the anisotropic
  // fragment. Types with a black color or specularColor have that lobe forced off: type 0 shows
  // only the diffuse grey, type 1 only the specular.
  const Case cases[] = {
      {0, "mayaBlinnSurface", "color", "", grey, black, {0}},
      {1, "mayaBlinnSurface", "specularColor", "", black, blinnSpecular, {1}},
      {2, "mayaBlinnSurface", "color", "", grey, blinnSpecular, {0.7f}},
      {5, "mayaBlinnSurface", "transparency", "transparency", grey, black, {0}},
      {7, "mayaAnisotropicSurface", "specularColor", "", black, blinnSpecular, {}},
      {9, "mayaBlinnSurface", "color", "", grey, blinnSpecular, {0.7f}},
  };
  // One node serves all rows, so values left from the previous type would show. Going from 7 to 9,
  // for example, has to bring back the Blinn fragment, the grey colour and a roll-off of 0.7.
  mel("createNode QELMaterial -n m");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each type from a fresh change of "type" on the same override: the
    // fragment is rebuilt and the forced parameters are the new type's.
    mel("setAttr m.type " + std::to_string(c.type));
    const mayahost::ShadingDraw d = mayahost::drawShadingNodeOverride("m");
    ASSERT_TRUE(d.drawn);
    EXPECT_EQ(d.fragment, c.fragment);
    EXPECT_EQ(d.primaryColorParameter, c.primary);
    EXPECT_EQ(d.transparencyParameter, c.transparency);
    EXPECT_EQ(d.parameter("color"), c.color);
    EXPECT_EQ(d.parameter("specularColor"), c.specularColor);
    EXPECT_EQ(d.parameter("specularRollOff"), c.rollOff);
  }
  // Only a change of type rebuilds.
  const int builds = mayahost::drawShadingNodeOverride("m").builds;
  mel("setAttr m.roughness 0.7");
  // The count adds up over all draws of this override, so it is compared with the one read just
  // before the roughness change and not with a fixed number.
  EXPECT_EQ(mayahost::drawShadingNodeOverride("m").builds, builds);
}

TEST_F(SurfaceShadingOverridesTest, BlendMaterialMapsItsThreeInputs) {
  mel("createNode QELBlendMaterial -n b; setAttr b.color0 1 0 0; setAttr b.color1 0 0 1; setAttr b.weight 0.25");
  mayahost::ShadingDraw d = mayahost::drawShadingNodeOverride("b");
  ASSERT_TRUE(d.drawn);
  EXPECT_EQ(d.fragment, "mayaBlendColors");
  // Fatal, because the checks below index the three mappings directly. Their order is part of what
  // is tested.
  ASSERT_EQ(d.mappings.size(), 3u);
  // The inputs cross over on purpose: Maya's colour blend gives color1 at blender 1 and color2 at
  // 0, so color0 has to feed color2. With weight 0.25, red and blue mix to 0.75 0 0.25.
  EXPECT_EQ(d.mappings[0].parameter + "<" + d.mappings[0].attribute, "color2<color0");
  EXPECT_EQ(d.mappings[1].parameter + "<" + d.mappings[1].attribute, "color1<color1");
  EXPECT_EQ(d.mappings[2].parameter + "<" + d.mappings[2].attribute, "blender<weight");
  EXPECT_TRUE(d.mappings[0].allowConnection && d.mappings[0].allowRename);
  EXPECT_EQ(d.parameter("color2"), (Floats{1, 0, 0}));
  EXPECT_EQ(d.parameter("blender"), (Floats{0.25f}));
  mel("setAttr b.weight 1");
  d = mayahost::drawShadingNodeOverride("b");
  // The weight is only a parameter of the fragment, so even its extreme value 1 must not cause a
  // rebuild.
  EXPECT_FALSE(d.rebuilt);
  EXPECT_EQ(d.parameter("blender"), (Floats{1}));
}
