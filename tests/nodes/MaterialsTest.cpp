// The blend, shadow catcher, transparent, volume, single-type and subsurface
// materials: their attribute tables, the renderer graphs they give in the
// SDK stand-in, and their preview colours.
#include <cstdio>
#include <string>
#include <vector>

#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <mayahost/Testing.h>

#include <TolvanePelorin/qel.h>

#include "NodesFixture.h"
#include "context/ShadingNode.h"
#include "nodes/MarloxMaterial.h"
#include "nodes/UberMaterialKeys.h"

namespace {

// A renderer node's input as text: "f x y z w", "n <type>" for a node or
// material, "" when it was not set.
std::string inputText(const void* node, const std::string& name) {
  const qeltest::Object o = rendererObject(node);
  auto it = o.inputs.find(name);
  // The empty string keeps an input that was not set apart from one set to zero, which reads "f 0
  // 0 0 0".
  if (it == o.inputs.end()) return std::string();
  const qeltest::Input& in = it->second;
  // Only a MaterialNode shows its type number, so a diffuse node reads "n 1"; a source of another
  // kind reads "n 0".
  if (in.kind == "node" || in.kind == "material") {
    const qeltest::Object source = rendererObject(in.handle);
    return "n " + std::to_string(source.kind == "MaterialNode" ? source.type : 0);
  }
  // An input of another kind gives the name of its kind, so a failed comparison shows what was
  // there.
  if (in.kind != "float4") return in.kind;
  char text[96];
  // %g keeps six significant digits and drops trailing zeros, so the float nearest 0.3 prints as
  // 0.3 and the expected texts stay short.
  std::snprintf(text, sizeof text, "f %g %g %g %g", in.f[0], in.f[1], in.f[2], in.f[3]);
  return text;
}

// Follows one link of the recorded graph and gives null when the input was not set. The kind is
// not checked, so call it on inputs expected to hold a node.
void* inputNode(const void* node, const std::string& name) {
  const qeltest::Object o = rendererObject(node);
  auto it = o.inputs.find(name);
  return it == o.inputs.end() ? nullptr : it->second.handle;
}

qel_uint typeOf(const void* handle) { return rendererObject(handle).type; }

// One expected attribute of a node type. The role decides the flags: an input is keyable, writable
// and connectable, a setting only writable, and an output readable and connectable.
struct AttributeRow {
  const char* type;
  const char* name;
  const char* shortName;
  const char* defaults;  // as getAttr prints it
  char role;             // 'i' input, 's' setting, 'o' output
};

}  // namespace

class MaterialsTest : public NodesTest {
 protected:
  // Asks the node for its surface shader on each call, so a test calls it again after an edit. A
  // missing node is reported without ending the test and gives an empty shader.
  mxo::Shader shaderOf(const std::string& name) {
    auto* material = userNode<Galvor::ShaderNode>(name);
    EXPECT_NE(material, nullptr) << name;
    return material ? material->getShader(scope) : mxo::Shader();
  }
  // The volume counterpart of shaderOf. An invalid shader is also the proper answer of a material
  // without a volume, so only the reported failure tells a missing node apart.
  mxo::Shader volumeOf(const std::string& name) {
    auto* material = userNode<Galvor::ShaderNode>(name);
    EXPECT_NE(material, nullptr) << name;
    return material ? material->getVolumeShader(scope) : mxo::Shader();
  }
};

TEST_F(MaterialsTest, AttributeTables) {
  // The defaults are compared as text, so they must match what getAttr prints: 0.644 is stored as
  // a float and comes back as 0.6439999938.
  const AttributeRow rows[] = {
      {"QELBlendMaterial", "color0", "c0", "0 0 0", 'i'},
      {"QELBlendMaterial", "color1", "c1", "0 0 0", 'i'},
      {"QELBlendMaterial", "weight", "w", "0", 'i'},
      {"QELBlendMaterial", "outColor", "oc", "0 0 0", 'o'},
      {"QELBlendMaterial", "disableSwatch", "ds", "0", 'i'},
      {"QELBlendMaterial", "swatchIterations", "swi", "4", 'i'},
      {"QELShadowCatcherMaterial", "swatchIterations", "swi", "4", 'i'},
      {"QELShadowCatcherMaterial", "bgWeight", "bgw", "1", 'i'},
      {"QELShadowCatcherMaterial", "bgTransparency", "bgt", "0", 'i'},
      {"QELShadowCatcherMaterial", "shadowTransp", "st", "0", 'i'},
      {"QELShadowCatcherMaterial", "shadowWeight", "sw", "1", 'i'},
      {"QELShadowCatcherMaterial", "bgIsEnv", "bgie", "1", 'i'},
      {"QELShadowCatcherMaterial", "useNormalMap", "unm", "0", 'i'},
      {"QELShadowCatcherMaterial", "useDispMap", "udm", "0", 'i'},
      {"QELShadowCatcherMaterial", "bgColor", "bgc", "0 0 0", 'i'},
      {"QELShadowCatcherMaterial", "dispMap", "dm", "0 0 0", 'i'},
      {"QELTransparentMaterial", "color", "dc", "0.5 0.5 0.5", 'i'},
      {"QELTransparentMaterial", "outColor", "oc", "0.5 0.5 0.5", 'o'},  // computed
      {"QELVolumeMaterial", "scatterColor", "c", "1 1 1", 'i'},
      {"QELVolumeMaterial", "transmissionColor", "ct", "1 1 1", 'i'},
      {"QELVolumeMaterial", "emissionColor", "ce", "0 0 0", 'i'},
      {"QELVolumeMaterial", "density", "d", "1", 'i'},
      {"QELVolumeMaterial", "scatteringDirection", "sd", "0", 'i'},
      {"QELVolumeMaterial", "multiscatter", "ms", "1", 'i'},
      {"QELMaterial", "type", "t", "0", 's'},
      {"QELMaterial", "color", "c", "0.6439999938 0.6439999938 0.6439999938", 'i'},
      {"QELMaterial", "transparency", "it", "0 0 0", 'i'},
      {"QELMaterial", "normalMap", "nm", "0 0 0", 'i'},
      {"QELMaterial", "refractiveIndex", "ri", "4.5", 'i'},
      {"QELMaterial", "roughness", "rg", "0.5", 'i'},
      {"QELMaterial", "wattsPerSqm", "wqm", "1", 'i'},
      {"QELMaterial", "roughnessX", "rgX", "0.5", 'i'},
      {"QELMaterial", "rotation", "rt", "0", 'i'},
      {"QELMaterial", "outTransparency", "ot", "0 0 0", 'o'},
      {"QELMaterial", "swatchIterations", "swi", "1", 'i'},
      {"QELSubsurfaceMaterial", "outColor", "oc", "1 1 1", 'o'},  // computed
      {"QELSubsurfaceMaterial", "surfaceColor", "surfc", "1 1 1", 'i'},
      {"QELSubsurfaceMaterial", "surfaceIntensity", "surfi", "0.5", 'i'},
      {"QELSubsurfaceMaterial", "subsurfaceColor", "c", "1 1 1", 'i'},
      {"QELSubsurfaceMaterial", "density", "d", "1", 'i'},
      {"QELSubsurfaceMaterial", "scatterColor", "scatc", "1 1 1", 'i'},
      {"QELSubsurfaceMaterial", "scatterAmount", "scata", "0.5", 'i'},
      {"QELSubsurfaceMaterial", "emissionColor", "ec", "0 0 0", 'i'},
      {"QELSubsurfaceMaterial", "scatteringDirection", "dir", "0", 'i'},
      {"QELSubsurfaceMaterial", "multiscatter", "multi", "1", 'i'},
  };
  for (const AttributeRow& row : rows) {
    SCOPED_TRACE(std::string(row.type) + "." + row.name);
    // A fresh node for each row keeps the defaults untouched. It gets no name here, so the name
    // that createNode returns is used from then on.
    const std::string node = mel(std::string("createNode ") + row.type);
    MFnDependencyNode fn(this->node(node));
    MStatus status;
    MFnAttribute attribute(fn.attribute(row.name, &status));
    // Fatal, because the checks below would otherwise work on an attribute that was not found.
    ASSERT_TRUE(status);
    EXPECT_EQ(attribute.shortName().str(), row.shortName);
    // Reading through the short name also shows that the host resolves it to the same default.
    EXPECT_EQ(mel("getAttr " + node + "." + row.shortName), row.defaults);
    EXPECT_EQ(attribute.isReadable(), row.role == 'o');
    EXPECT_EQ(attribute.isWritable(), row.role != 'o');
    EXPECT_EQ(attribute.isConnectable(), row.role != 's');
    EXPECT_EQ(attribute.isKeyable(), row.role == 'i');
    mel("delete " + node);
  }
  // Limits.
  mel("createNode QELSubsurfaceMaterial -n s; setAttr s.surfaceIntensity 3; setAttr s.scatteringDirection -4;"
      "createNode QELShadowCatcherMaterial -n c; setAttr c.shadowWeight 2; createNode QELBlendMaterial -n b;"
      "setAttr b.swatchIterations 100;");
  // Values outside a hard limit are clamped, not refused: 3 becomes 1, -4 becomes -1, 2 becomes 1
  // and 100 becomes 64.
  EXPECT_EQ(mel("getAttr s.surfaceIntensity"), "1");
  EXPECT_EQ(mel("getAttr s.scatteringDirection"), "-1");
  EXPECT_EQ(mel("getAttr c.shadowWeight"), "1");
  EXPECT_EQ(mel("getAttr b.swatchIterations"), "64");
}

TEST_F(MaterialsTest, PreviewColours) {
  // Colours that must not show are set as well: the red surfaceColor of s and the white bgColor of
  // c would reveal a preview that reads the wrong attribute.
  mel("createNode QELBlendMaterial -n b; setAttr b.color0 1 0 0; setAttr b.color1 0 0 1; setAttr b.weight 0.25;"
      "createNode QELTransparentMaterial -n t; createNode QELVolumeMaterial -n v; setAttr v.scatterColor 0.1 0.2 0.3;"
      "createNode QELSubsurfaceMaterial -n s; setAttr s.subsurfaceColor 0.4 0.5 0.6; setAttr s.surfaceColor 1 0 0;"
      "createNode QELMaterial -n m; setAttr m.transparency 0.7 0.8 0.9; createNode QELShadowCatcherMaterial -n c;"
      "setAttr c.bgColor 1 1 1");
  // Read child by child, as the host's displays do.
  auto colour = [&](const std::string& plugName) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g", plug(plugName + "R").asFloat(), plug(plugName + "G").asFloat(),
                  plug(plugName + "B").asFloat());
    return std::string(text);
  };
  // A linear mix: 0.75 of the red color0 plus 0.25 of the blue color1. The weights 0 and 1 below
  // must give the pure ends.
  EXPECT_EQ(colour("b.outColor"), "0.75 0 0.25");
  mel("setAttr b.weight 0");
  EXPECT_EQ(colour("b.outColor"), "1 0 0");
  mel("setAttr b.weight 1");
  EXPECT_EQ(colour("b.outColor"), "0 0 1");
  // From here the preview repeats one input: color for t and m, scatterColor for v and
  // subsurfaceColor for s. The transparency of m passes to outTransparency in the same way.
  EXPECT_EQ(colour("t.outColor"), "0.5 0.5 0.5");
  EXPECT_EQ(colour("v.outColor"), "0.1 0.2 0.3");
  EXPECT_EQ(colour("s.outColor"), "0.4 0.5 0.6");
  EXPECT_EQ(colour("m.outColor"), "0.644 0.644 0.644");
  EXPECT_EQ(colour("m.outTransparency"), "0.7 0.8 0.9");
  // The shadow catcher answers outColor without writing it.
  EXPECT_EQ(colour("c.outColor"), "0 0 0");
  // In Maya, kUnknownParameter tells the host that a node does not compute a plug. The message
  // plug is one that none of these materials may claim.
  for (const char* name : {"b", "t", "v", "s", "m", "c"}) {
    auto* material = userNode<MPxNode>(name);
    MDataBlock block = mayahost::testing::dataBlock(node(name));
    EXPECT_EQ(material->compute(plug(std::string(name) + ".message"), block), MS::kUnknownParameter) << name;
  }
}

TEST_F(MaterialsTest, BlendMaterialGraphs) {
  // Defaults: a BLEND of two black DIFFUSE nodes, weight 0.
  mel("createNode QELBlendMaterial -n b");
  const mxo::Shader shader = shaderOf("b");
  ASSERT_EQ(typeOf(shader.getHandle()), QEL_MATERIAL_NODE_BLEND);
  // The wrapper's own record must name the same type as the renderer node.
  EXPECT_EQ(shader.data()->materialType, static_cast<int>(QEL_MATERIAL_NODE_BLEND));
  EXPECT_EQ(inputText(shader.getHandle(), "weight"), "f 0 0 0 0");
  // A colour with nothing connected cannot feed a material input directly, so it is wrapped in a
  // diffuse node of type 1 that carries the colour.
  for (const char* input : {"color0", "color1"}) {
    EXPECT_EQ(inputText(shader.getHandle(), input), "n 1") << input;
    EXPECT_EQ(inputText(inputNode(shader.getHandle(), input), "color"), "f 0 0 0 0") << input;
  }
  // A material on color0 and a texture on color1.
  mel("createNode QELTransparentMaterial -n t; connectAttr t.outColor b.color0; createNode testValue -n v;"
      "setAttr v.nodeType 18; connectAttr v.outColor b.color1; setAttr b.weight 0.3");
  const mxo::Shader mixed = shaderOf("b");
  // A connected material goes in as its own node, here the transparent type 6, without a diffuse
  // node around it.
  EXPECT_EQ(inputText(mixed.getHandle(), "color0"), "n 6");
  EXPECT_EQ(inputText(mixed.getHandle(), "weight"), "f 0.3 0.3 0.3 0.3");
  // A texture is no material, so it gets the diffuse wrapper, and its node of type 18 lands on the
  // colour of that wrapper.
  void* diffuse = inputNode(mixed.getHandle(), "color1");
  EXPECT_EQ(typeOf(diffuse), QEL_MATERIAL_NODE_DIFFUSE);
  EXPECT_EQ(inputText(diffuse, "color"), "n 18");
  // No volume behind either input.
  EXPECT_FALSE(volumeOf("b").isValid());
}

TEST_F(MaterialsTest, BlendMaterialPicksOneVolume) {
  // The two densities differ so that the result tells which volume was picked.
  mel("createNode QELBlendMaterial -n b; createNode QELVolumeMaterial -n v0; createNode QELVolumeMaterial -n v1;"
      "setAttr v0.density 2; setAttr v1.density 3; connectAttr v1.outColor b.color1;");
  // The scatter colour stays at its white default, so sigmas equals the density: a density of 2
  // reads "f 2 2 2 0".
  auto densityOf = [&](const mxo::Shader& volume) { return inputText(volume.getHandle(), "sigmas"); };
  // Only color1 leads to a volume: that one, whatever the weight.
  EXPECT_EQ(densityOf(volumeOf("b")), "f 3 3 3 0");
  mel("connectAttr v0.outColor b.color0; setAttr b.weight 0.3");
  EXPECT_EQ(densityOf(volumeOf("b")), "f 2 2 2 0");
  // Volumes are not mixed. A weight of 0.3 still gives color0's volume and 0.5 already gives
  // color1's, so the switch lies above 0.3 and no higher than 0.5.
  mel("setAttr b.weight 0.5");
  EXPECT_EQ(densityOf(volumeOf("b")), "f 3 3 3 0");
  // A driven weight counts as 0.
  mel("createNode testValue -n w; setAttr w.nodeType 18; connectAttr w.outColorR b.weight");
  // The answer moves from 3 back to 2, which is color0's volume again.
  EXPECT_EQ(densityOf(volumeOf("b")), "f 2 2 2 0");
}

TEST_F(MaterialsTest, ShadowCatcherRecordAndKeys) {
  using namespace Galvor::UberKey;
  mel("createNode QELShadowCatcherMaterial -n c");
  mxo::Shader shader = shaderOf("c");
  // The shadow catcher is a support material: its shadow settings sit in the shader's data record,
  // and with the defaults no parameter key is set.
  ASSERT_TRUE(shader.isSupportMaterial());
  EXPECT_TRUE(keysOf(shader).empty());
  EXPECT_TRUE(shader.data()->shadowCatcher);
  EXPECT_TRUE(shader.data()->backgroundIsEnvironment);
  // The four floats are the shadow colour followed by the shadow transparency.
  EXPECT_EQ(std::vector<float>(shader.data()->shadowColor, shader.data()->shadowColor + 4),
            (std::vector<float>{0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(shader.data()->shadowWeight, 1.0f);

  // Unlike the defaults, this setup also gives three parameter keys: a black diffuse colour at
  // full weight and zero transparency. The shadow values still go to the record only.
  mel("setAttr c.bgIsEnv 0; setAttr c.shadowColor 0.2 0.3 0.4; setAttr c.shadowTransp 0.5; setAttr c.shadowWeight 0.6");
  shader = shaderOf("c");
  EXPECT_EQ(keysOf(shader), (std::vector<unsigned>{kDiffuseColor, kDiffuseWeight, kTransparency}));
  EXPECT_EQ(parameterOf(shader, kDiffuseColor), "f 0 0 0 0");
  EXPECT_EQ(parameterOf(shader, kDiffuseWeight), "f 1 1 1 1");
  EXPECT_EQ(parameterOf(shader, kTransparency), "f 0 0 0 0");
  EXPECT_FALSE(shader.data()->backgroundIsEnvironment);
  EXPECT_EQ(std::vector<float>(shader.data()->shadowColor, shader.data()->shadowColor + 4),
            (std::vector<float>{0.2f, 0.3f, 0.4f, 0.5f}));
  EXPECT_FLOAT_EQ(shader.data()->shadowWeight, 0.6f);

  // Driven: a texture on shadowTransp gives 0 there; on the colour or the
  // weight, the defaults stay.
  mel("createNode testValue -n t; setAttr t.nodeType 18; connectAttr t.outColorR c.shadowTransp");
  // Only the fourth value falls from 0.5 to 0; the red of 0.2 shows that the colour set before is
  // kept.
  EXPECT_FLOAT_EQ(shaderOf("c").data()->shadowColor[3], 0.0f);
  EXPECT_FLOAT_EQ(shaderOf("c").data()->shadowColor[0], 0.2f);
  mel("connectAttr t.outColor c.shadowColor; connectAttr t.outColorG c.shadowWeight");
  shader = shaderOf("c");
  // The colour set earlier must not leak through: 0.2, 0.3 and 0.4 give way to the default black,
  // and the weight goes from 0.6 back to 1.
  EXPECT_EQ(std::vector<float>(shader.data()->shadowColor, shader.data()->shadowColor + 4),
            (std::vector<float>{0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(shader.data()->shadowWeight, 1.0f);
}

TEST_F(MaterialsTest, ShadowCatcherNormalAndDisplacementMaps) {
  using namespace Galvor::UberKey;
  // Both maps are connected from the start while their switches are off, and d has no map of its
  // own yet.
  mel("createNode QELShadowCatcherMaterial -n c; createNode testValue -n t; setAttr t.nodeType 14;"
      "connectAttr t.outColor c.normalMap; createNode QELDisplacement -n d; connectAttr d.outColor c.dispMap");
  auto* catcher = userNode<Galvor::ShaderNode>("c");
  // Switched off: neither map, and no displacement node.
  EXPECT_TRUE(catcher->getDisplacementNode().isNull());
  EXPECT_TRUE(keysOf(shaderOf("c")).empty());
  // A texture straight on the normal map is refused by name and type.
  mel("setAttr c.useNormalMap 1; setAttr c.useDispMap 1");
  // No key for two reasons: the type 14 node is refused, and d has no map to give a displacement.
  EXPECT_TRUE(keysOf(shaderOf("c")).empty());
  EXPECT_EQ(linesWith("c NormalMap: invalid node type 14"), 1u);
  // The switch and the connection are enough for the node to be reported, even while d has no map
  // and no displacement key is set.
  EXPECT_EQ(catcher->getDisplacementNode(), node("d"));
  // A normal-map node and a displacement node with a map.
  mel("setAttr t.nodeType 13; createNode testValue -n m; setAttr m.nodeType 18; connectAttr m.outColor d.map");
  const mxo::Shader shader = shaderOf("c");
  // Type 13 is accepted where 14 was not. The displacement key holds the texture found on d.map,
  // not something made for d itself.
  EXPECT_EQ(parameterOf(shader, kNormalMap), "n 13");
  EXPECT_EQ(parameterOf(shader, kDisplacement), "n 18");
  // Nothing on dispMap: no node.
  mel("disconnectAttr d.outColor c.dispMap");
  EXPECT_TRUE(catcher->getDisplacementNode().isNull());
}

TEST_F(MaterialsTest, TransparentAndVolumeGraphs) {
  mel("createNode QELTransparentMaterial -n t; createNode QELVolumeMaterial -n v");
  const mxo::Shader transparent = shaderOf("t");
  EXPECT_EQ(typeOf(transparent.getHandle()), QEL_MATERIAL_NODE_TRANSPARENT);
  // A colour fills three of the four floats and leaves the last at 0, while a scalar is repeated
  // in all four.
  EXPECT_EQ(inputText(transparent.getHandle(), "color"), "f 0.5 0.5 0.5 0");
  EXPECT_FALSE(volumeOf("t").isValid());

  // The surface of a volume material is a transparent node with no inputs set; its attributes show
  // up only in the volume shader.
  const mxo::Shader surface = shaderOf("v");
  EXPECT_EQ(typeOf(surface.getHandle()), QEL_MATERIAL_NODE_TRANSPARENT);
  EXPECT_TRUE(rendererObject(surface.getHandle()).inputs.empty());
  EXPECT_TRUE(userNode<Galvor::ShaderNode>("v")->getDisplacementNode().isNull());
  struct Case {
    const char* setup;
    const char* sigmas;
    const char* sigmaa;
    const char* emission;
    const char* g;
    const char* multiscatter;
  };
  // The values follow from the density. In the second case sigmas is 2 times white; sigmaa is 2
  // times one minus the transmission, so 0.5, 0.25 and 1 give 1, 1.5 and 0, with the density
  // itself in the fourth place; the emission 1, 2, 3 doubles to 2, 4, 6.
  const Case cases[] = {
      {"", "f 1 1 1 0", "f 0 0 0 1", "f 0 0 0 0", "f 0 0 0 0", "f 1 1 1 1"},
      {"setAttr v.density 2; setAttr v.transmissionColor 0.5 0.25 1; setAttr v.emissionColor 1 2 3;"
       "setAttr v.scatteringDirection 0.5; setAttr v.multiscatter 0",
       "f 2 2 2 0", "f 1 1.5 0 2", "f 2 4 6 0", "f 0.5 0.5 0.5 0.5", "f 0 0 0 0"},
      // Density 0: the constant zero, even under a texture.
      {"setAttr v.density 0; createNode testValue -n x; setAttr x.nodeType 18; connectAttr x.outColor v.scatterColor",
       "f 0 0 0 0", "f 0 0 0 0", "f 0 0 0 0", "f 0.5 0.5 0.5 0.5", "f 0 0 0 0"},
  };
  // The setups run on the same node and add up, which is why the last case still expects the
  // direction of 0.5 and the multiscatter of 0 set by the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    mel(c.setup);
    const mxo::Shader volume = volumeOf("v");
    ASSERT_EQ(typeOf(volume.getHandle()), QEL_MATERIAL_NODE_VOLUME);
    EXPECT_EQ(volume.data()->materialType, 29);
    EXPECT_EQ(inputText(volume.getHandle(), "sigmas"), c.sigmas);
    EXPECT_EQ(inputText(volume.getHandle(), "sigmaa"), c.sigmaa);
    EXPECT_EQ(inputText(volume.getHandle(), "emission"), c.emission);
    EXPECT_EQ(inputText(volume.getHandle(), "g"), c.g);
    EXPECT_EQ(inputText(volume.getHandle(), "multiscatter"), c.multiscatter);
  }
  // A texture on a colour at a density of 2 makes arithmetic; one on the
  // density is the number the host evaluates.
  mel("setAttr v.density 2");
  EXPECT_EQ(inputText(volumeOf("v").getHandle(), "sigmas"), "n 11");
  // p has a weight of 0, so its outColorR is the 3 of color0. With the texture taken off the
  // scatter colour, the result is a plain constant again.
  mel("createNode QELBlendMaterial -n p; setAttr p.color0 3 0 0; connectAttr p.outColorR v.density;"
      "disconnectAttr x.outColor v.scatterColor");
  EXPECT_EQ(inputText(volumeOf("v").getHandle(), "sigmas"), "f 3 3 3 0");
}

TEST_F(MaterialsTest, SingleTypeMaterialGraphs) {
  mel("createNode QELMaterial -n m");
  const mxo::Shader shader = shaderOf("m");
  void* n = shader.getHandle();
  ASSERT_EQ(typeOf(n), QEL_MATERIAL_NODE_DIFFUSE);
  EXPECT_EQ(inputText(n, "color"), "f 0.644 0.644 0.644 0");
  EXPECT_EQ(inputText(n, "roughness"), "f 0.5 0.5 0.5 0.5");
  EXPECT_EQ(inputText(n, "roughness_x"), "f 0.5 0.5 0.5 0.5");
  EXPECT_EQ(inputText(n, "rotation"), "f 0 0 0 0");
  EXPECT_EQ(inputText(n, "ior"), "f 4.5 4.5 4.5 4.5");
  // The normal is left unset although the attribute has a default of 0 0 0, since a zero vector
  // would be no usable normal.
  EXPECT_EQ(inputText(n, "normal"), "");
  // Kept for the whole test: translating the material changes the soft maximum of this attribute,
  // and it is read again after each change of the roughness.
  MFnNumericAttribute roughness(plug("m.roughness").attribute());
  double softMax = 0;
  roughness.getSoftMax(softMax);
  EXPECT_DOUBLE_EQ(softMax, 1.0);

  // Each type's node; a value without an entry is diffuse.
  const std::pair<int, qel_uint> types[] = {{1, 2}, {2, 5}, {3, 3}, {4, 4}, {5, 6},  {6, 7},
                                            {7, 8}, {8, 24}, {9, 27}};
  // The attribute's value is not the renderer's type number: 2 maps to 5 and 8 to 24. Value 0 was
  // covered above by the default diffuse node.
  for (const auto& [value, type] : types) {
    mel("setAttr m.type " + std::to_string(value));
    EXPECT_EQ(typeOf(shaderOf("m").getHandle()), type) << value;
  }
  // 42 is outside the table, so the mapping is asked directly instead of through the attribute.
  EXPECT_EQ(Galvor::Material::rendererNodeType(42), QEL_MATERIAL_NODE_DIFFUSE);

  // Emission scales the colour by the power, a texture by an arithmetic node.
  mel("setAttr m.type 6; setAttr m.color 1 0.5 0; setAttr m.wattsPerSqm 100");
  // The colour 1, 0.5, 0 times 100 gives 100, 50, 0, and the unused fourth value stays 0.
  EXPECT_EQ(inputText(shaderOf("m").getHandle(), "color"), "f 100 50 0 0");
  mel("createNode testValue -n t; setAttr t.nodeType 18; connectAttr t.outColor m.color");
  const mxo::Shader emissive = shaderOf("m");
  void* product = inputNode(emissive.getHandle(), "color");
  EXPECT_EQ(typeOf(product), QEL_MATERIAL_NODE_ARITHMETIC);
  // The power is repeated in all four values of one operand, so that it scales each channel of the
  // texture alike.
  EXPECT_EQ(inputText(product, "color1"), "f 100 100 100 100");

  // The slider follows the roughness: 1.3 gives 3, 0.2 gives 0.9.
  mel("setAttr m.roughness 1.3");
  // Called only for its effect on the slider; the shader is dropped. Without it the soft maximum
  // would not be brought up to date before it is read.
  shaderOf("m");
  roughness.getSoftMax(softMax);
  EXPECT_DOUBLE_EQ(softMax, 3.0);
  mel("setAttr m.roughness 0.2");
  shaderOf("m");
  roughness.getSoftMax(softMax);
  // 0.9 has no exact binary form, so it needs a tolerance, while 1 and 3 are compared exactly.
  EXPECT_NEAR(softMax, 0.9, 1e-6);

  // A normal counts only when connected.
  mel("setAttr m.normalMap 1 1 1");
  // The value 1 1 1 is ignored, as there is no connection behind it.
  EXPECT_EQ(inputText(shaderOf("m").getHandle(), "normal"), "");
  mel("createNode testValue -n b; setAttr b.nodeType 28; connectAttr b.outColor m.normalMap");
  EXPECT_EQ(inputText(shaderOf("m").getHandle(), "normal"), "n 28");
}

TEST_F(MaterialsTest, SubsurfaceGraphs) {
  mel("createNode QELSubsurfaceMaterial -n s");
  const mxo::Shader surface = shaderOf("s");
  ASSERT_EQ(typeOf(surface.getHandle()), QEL_MATERIAL_NODE_BLEND);
  // The surface is a blend from a transparent node at color0 to the surface material at color1.
  // Its weight is surfaceIntensity, 0.5 by default, so the medium inside shows through by the
  // rest.
  EXPECT_EQ(inputText(surface.getHandle(), "color0"), "n 6");
  EXPECT_EQ(inputText(surface.getHandle(), "weight"), "f 0.5 0.5 0.5 0.5");
  void* diffuse = inputNode(surface.getHandle(), "color1");
  EXPECT_EQ(typeOf(diffuse), QEL_MATERIAL_NODE_DIFFUSE);
  EXPECT_EQ(inputText(diffuse, "color"), "f 1 1 1 0");

  const mxo::Shader volume = volumeOf("s");
  ASSERT_EQ(typeOf(volume.getHandle()), QEL_MATERIAL_NODE_VOLUME);
  // Here sigmas is density times scatterAmount times scatterColor: 1 times 0.5 times white gives
  // 0.5.
  EXPECT_EQ(inputText(volume.getHandle(), "sigmas"), "f 0.5 0.5 0.5 0");
  // The white subsurfaceColor absorbs nothing, so the three channels are 0; the fourth value is
  // the density.
  EXPECT_EQ(inputText(volume.getHandle(), "sigmaa"), "f 0 0 0 1");
  EXPECT_EQ(inputText(volume.getHandle(), "emission"), "f 0 0 0 0");
  EXPECT_EQ(inputText(volume.getHandle(), "g"), "f 0 0 0 0");
  EXPECT_EQ(inputText(volume.getHandle(), "multiscatter"), "f 1 1 1 1");

  // Intensity 0: one TRANSPARENT node; 1: the surface material alone, here
  // the connected material's.
  mel("setAttr s.surfaceIntensity 0");
  EXPECT_EQ(typeOf(shaderOf("s").getHandle()), QEL_MATERIAL_NODE_TRANSPARENT);
  mel("setAttr s.surfaceIntensity 1; createNode QELMaterial -n m; setAttr m.type 1; connectAttr m.outColor s.surfaceColor");
  // The connected material has type 1, which is the microfacet node, and no blend is put around it
  // at full intensity.
  EXPECT_EQ(typeOf(shaderOf("s").getHandle()), QEL_MATERIAL_NODE_MICROFACET);
  mel("setAttr s.surfaceIntensity 0.25");
  // Between the two ends the blend is back, with the connected material's node of type 2 at
  // color1.
  EXPECT_EQ(inputText(shaderOf("s").getHandle(), "color1"), "n 2");

  mel("setAttr s.density 0; setAttr s.emissionColor 1 1 1");
  const mxo::Shader empty = volumeOf("s");
  // At density 0 the emission vanishes as well, although emissionColor is white, and so does the
  // fourth value of sigmaa.
  for (const char* input : {"sigmas", "sigmaa", "emission"})
    EXPECT_EQ(inputText(empty.getHandle(), input), "f 0 0 0 0") << input;
  mel("setAttr s.density 2; setAttr s.scatterAmount 0.25; setAttr s.scatterColor 1 0.5 0;"
      "setAttr s.subsurfaceColor 0.5 1 0; setAttr s.multiscatter 0; setAttr s.scatteringDirection -0.5");
  const mxo::Shader set = volumeOf("s");
  // Density 2 times amount 0.25 is 0.5, which scales the scatter colour 1, 0.5, 0 to 0.5, 0.25, 0.
  EXPECT_EQ(inputText(set.getHandle(), "sigmas"), "f 0.5 0.25 0 0");
  // Density 2 times one minus the subsurface colour: 0.5, 1 and 0 give 1, 0 and 2, followed by the
  // density 2.
  EXPECT_EQ(inputText(set.getHandle(), "sigmaa"), "f 1 0 2 2");
  EXPECT_EQ(inputText(set.getHandle(), "g"), "f -0.5 -0.5 -0.5 -0.5");
  EXPECT_EQ(inputText(set.getHandle(), "multiscatter"), "f 0 0 0 0");
}
