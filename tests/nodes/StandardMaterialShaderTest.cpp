// The standard material's translation: the uber material's keys for the
// default node and for each switch, the normal-map rule, the displacement
// map, the volume and displacement-node virtuals, and renders of the main
// switches against the same material with the switch off.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <TolvanePelorin/qel.h>

#include "NodesFixture.h"
#include "context/MarloxMesh.h"
#include "nodes/MarloxStandardMaterial.h"
#include "wrapper/Image.h"
#include "wrapper/Light.h"
#include "wrapper/MarloxException.h"

namespace {

using Keys = std::map<unsigned, std::string>;

// The diffuse keys and the zero weights of the layers that are off.
Keys defaults() {
  // Each value is in the text form parameterOf gives: f with four floats, u with an unsigned
  // number, n with a node type. A colour ends in 0, as in 0.644 0.644 0.644 0, while a scalar
  // fills all four components, as in 1 1 1 1.
  return {{0x100, "f 0.644 0.644 0.644 0"}, {0x101, "f 1 1 1 1"},    {0x102, "f 1 1 1 1"},
          {0x104, "f 0 0 0 0"},             {0x10B, "f 0 0 0 0"},    {0x111, "f 0 0 0 0"},
          {0x116, "f 0 0 0 0"},             {0x121, "f 0 0 0 0"}};
}

// Takes the base map by value, so the caller's keys stay as they are. Removal comes first: a key
// named in both arguments ends with its value from changes. A change to a key the base lacks adds
// it.
Keys with(Keys keys, const Keys& changes, const std::vector<unsigned>& removed = {}) {
  for (unsigned key : removed) keys.erase(key);
  for (const auto& [key, value] : changes) keys[key] = value;
  return keys;
}

}  // namespace

class StandardMaterialShaderTest : public NodesTest {
 protected:
  // Every key of the material's translation with what it holds.
  Keys translate(const std::string& name) {
    auto* material = userNode<Galvor::StandardMaterial>(name);
    // EXPECT with an early return, because a fatal ASSERT can't be used in a function that returns
    // a value. The empty map then fails the caller's comparison instead of a null pointer being
    // dereferenced.
    EXPECT_NE(material, nullptr);
    if (!material) return {};
    const mxo::Shader shader = material->getShader(scope);
    EXPECT_TRUE(shader.isValid());
    EXPECT_EQ(shader.data()->materialType, -2);
    Keys keys;
    // Walks the keys the shader really holds, not a list of expected ones, so comparing whole maps
    // also catches a key that was set but should have been left out.
    for (unsigned key : keysOf(shader)) keys[key] = parameterOf(shader, key);
    return keys;
  }
};

TEST_F(StandardMaterialShaderTest, TheKeysOfEachSwitch) {
  struct Case {
    const char* setup;
    Keys expected;
  };
  // Unset attributes show their defaults here. The first subsurface row turns volumeDensity 2 into
  // 2 in both 0x11E and 0x11F, the second leaves it alone and gets 1. Modes are the unsigned keys:
  // 0x108 goes from 1 to 2 with metal on, and 0x117 from 1 to 2 when emission is double sided.
  const Case cases[] = {
      {"", defaults()},
      {"setAttr m.diffuse 0; setAttr m.sssEnable 1; setAttr m.sssUseDiffuseColor 1; setAttr m.diffuseColor 0.1 0.2 0.3;"
       "setAttr m.sssWeight 0.5; setAttr m.volumeDensity 2; setAttr m.scatteringDirection -0.25;"
       "setAttr m.multipleScattering 0",
       // The diffuse colour feeds the subsurface even with the diffuse layer off.
       with(defaults(),
            {{0x101, "f 0 0 0 0"}, {0x121, "f 0.5 0.5 0.5 0.5"}, {0x122, "f 0.1 0.2 0.3 0"},
             {0x11C, "f 1 1 1 0"}, {0x11D, "f 1 1 1 0"}, {0x11E, "f 2 2 2 2"}, {0x11F, "f 2 2 2 2"},
             {0x120, "f -0.25 -0.25 -0.25 -0.25"}, {0x123, "u 0"}},
            {0x100, 0x102})},
      {"setAttr m.sssEnable 1; setAttr m.sssColor 0.5 0.25 0",
       with(defaults(), {{0x121, "f 1 1 1 1"}, {0x122, "f 0.5 0.25 0 0"}, {0x11C, "f 1 1 1 0"}, {0x11D, "f 1 1 1 0"},
                         {0x11E, "f 1 1 1 1"}, {0x11F, "f 1 1 1 1"}, {0x120, "f 0 0 0 0"}, {0x123, "u 1"}})},
      {"setAttr m.reflections 1; setAttr m.reflectRoughness 0.25; setAttr m.reflectIOR 1.8;"
       "setAttr m.reflectAnisotropy -0.5; setAttr m.reflectAnisotropyRotation 0.125",
       with(defaults(), {{0x103, "f 1 1 1 0"}, {0x104, "f 1 1 1 1"}, {0x105, "f 0.25 0.25 0.25 0.25"},
                         {0x106, "f -0.5 -0.5 -0.5 -0.5"}, {0x107, "f 0.125 0.125 0.125 0.125"}, {0x108, "u 1"},
                         {0x109, "f 1.8 1.8 1.8 1.8"}})},
      // Metal: the metalness in place of the index of refraction.
      {"setAttr m.reflections 1; setAttr m.reflectMetalMaterial 1; setAttr m.reflectMetalness 0.75;"
       "setAttr m.reflectIOR 1.8",
       with(defaults(), {{0x103, "f 1 1 1 0"}, {0x104, "f 1 1 1 1"}, {0x105, "f 0.5 0.5 0.5 0.5"},
                         {0x106, "f 0 0 0 0"}, {0x107, "f 0 0 0 0"}, {0x108, "u 2"}, {0x109, "f 0.75 0.75 0.75 0.75"}})},
      // The coat without refraction keeps its weight; refraction stays off.
      {"setAttr m.clearCoat 1; setAttr m.coatWeight 0.5; setAttr m.coatIOR 1.3",
       with(defaults(), {{0x110, "f 1 1 1 0"}, {0x111, "f 0.5 0.5 0.5 0.5"}, {0x112, "f 0.5 0.5 0.5 0.5"},
                         {0x113, "u 1"}, {0x114, "f 1.3 1.3 1.3 1.3"}})},
      {"setAttr m.clearCoat 1; setAttr m.coatMetalMaterial 1; setAttr m.coatMetalness 0.25",
       with(defaults(), {{0x110, "f 1 1 1 0"}, {0x111, "f 1 1 1 1"}, {0x112, "f 0.5 0.5 0.5 0.5"}, {0x113, "u 2"},
                         {0x114, "f 0.25 0.25 0.25 0.25"}})},
      {"setAttr m.refraction 1; setAttr m.refractColor 0 0.5 1; setAttr m.refractIOR 1.33; setAttr m.refractThinSurface 1",
       with(defaults(), {{0x10A, "f 0 0.5 1 0"}, {0x10B, "f 1 1 1 1"}, {0x10C, "f 0.5 0.5 0.5 0.5"},
                         {0x10D, "f 1.33 1.33 1.33 1.33"}, {0x10E, "u 1"}, {0x10F, "u 1"}})},
      {"setAttr m.emissive 1; setAttr m.emissiveColor 1 0.5 0; setAttr m.emissiveWeight 3; setAttr m.emissiveDoubleSided 1",
       with(defaults(), {{0x115, "f 1 0.5 0 0"}, {0x116, "f 3 3 3 3"}, {0x117, "u 2"}})},
      {"setAttr m.emissive 1", with(defaults(), {{0x115, "f 1 1 1 0"}, {0x116, "f 1 1 1 1"}, {0x117, "u 1"}})},
      {"setAttr m.transparencyEnable 1; setAttr m.transparencyLevel 0.25",
       with(defaults(), {{0x118, "f 0.25 0.25 0.25 0.25"}})},
      // Transparency off sets nothing, whatever its level.
      {"setAttr m.transparencyLevel 0.25", defaults()},
  };
  for (const Case& c : cases) {
    // Every row starts from a new node, so no switch carries over from the row before and the
    // expected map needs to name only what its own setup changes.
    mel(std::string("createNode QELUberMaterial -n m;") + c.setup);
    EXPECT_EQ(translate("m"), c.expected) << c.setup;
    // Frees the name. With the old node still there, the host would give the next one another
    // name, and both setAttr and translate would go on working on the old m.
    mel("delete m");
  }
}

// Mode 2 needs all three conditions at once: reflections on, no metal, and the link switch on.
// After the first row, each row breaks exactly one of them and must fall back to mode 1.
TEST_F(StandardMaterialShaderTest, RefractionLinksOnlyToADielectricReflectionThatIsOn) {
  struct Case {
    bool reflections, metal, link;
    const char* mode;
  };
  const Case cases[] = {
      {true, false, true, "u 2"}, {false, false, true, "u 1"}, {true, true, true, "u 1"}, {true, false, false, "u 1"}};
  for (const Case& c : cases) {
    // std::to_string promotes a bool to int, so the flags reach the script as 0 or 1.
    mel("createNode QELUberMaterial -n m; setAttr m.refraction 1; setAttr m.reflections " +
        std::to_string(c.reflections) + "; setAttr m.reflectMetalMaterial " + std::to_string(c.metal) +
        "; setAttr m.refractLinkToReflect " + std::to_string(c.link));
    // Indexing the returned temporary map gives an empty string for a missing key, so an absent
    // mode shows up as a failed comparison and not as an exception.
    EXPECT_EQ(translate("m")[0x10E], c.mode) << c.reflections << c.metal << c.link;
    mel("delete m");
  }
}

TEST_F(StandardMaterialShaderTest, ConnectedInputsBecomeValueNodes) {
  // testValue with nodeType 18 yields a checker texture. Its whole colour goes to one input and
  // its red component to another, so one source covers both the direct and the component
  // connection.
  mel("createNode QELUberMaterial -n m; createNode testValue -n tex; setAttr tex.nodeType 18;"
      "connectAttr tex.outColor m.diffuseColor; connectAttr tex.outColorR m.diffuseRoughness");
  const Keys keys = translate("m");
  EXPECT_EQ(keys.at(0x100), "n " + std::to_string(QEL_MATERIAL_NODE_CHECKER_TEXTURE));
  // One component of a colour: selected by an arithmetic node.
  EXPECT_EQ(keys.at(0x102), "n " + std::to_string(QEL_MATERIAL_NODE_ARITHMETIC));
  // The diffuse weight has no connection, so it stays a constant beside the two inputs that became
  // nodes.
  EXPECT_EQ(keys.at(0x101), "f 1 1 1 1");
}

TEST_F(StandardMaterialShaderTest, OnlyANormalMapOrBumpNodeIsTheNormalMap) {
  struct Case {
    const char* source;  // what feeds normalMap ("" nothing)
    bool enabled;
    std::string expected;  // key 0x119
    bool logged;
  };
  // An empty expected string means key 0x119 must be absent. Only the file row is logged: a
  // switched-off map, a constant and a null value are dropped silently, while a real node of the
  // wrong type is reported.
  const Case cases[] = {
      {"testValue 13", true, "n 13", false},
      {"testValue 28", true, "n 28", false},
      {"testValue 13", false, "", false},
      {"file", true, "", true},         // an image texture, type 14
      {"", true, "", false},            // nothing connected: a constant
      {"testValue 0", true, "", false},  // a null value
  };
  const std::string image = scratchFile("missing.png");
  for (const Case& c : cases) {
    mel("createNode QELUberMaterial -n m; setAttr m.normalMapEnable " + std::to_string(c.enabled));
    const std::string source = c.source;
    // rfind with position 0 matches only at the start, so this is a prefix test. The prefix and
    // its space take 10 characters, so substr(10) turns "testValue 13" into "13".
    if (source.rfind("testValue", 0) == 0) {
      mel("createNode testValue -n src; setAttr src.nodeType " + source.substr(10) +
          "; connectAttr src.outColor m.normalMap");
    } else if (source == "file") {
      // A texture that does not load still makes an image texture node.
      mel("createNode file -n src; setAttr -type \"string\" src.fileTextureName \"" + image +
          "\"; connectAttr src.outColor m.normalMap");
    }
    // The log keeps growing over the rows, so the counts are taken before the translation and only
    // the difference is compared. The second count also needs the material's name and the type
    // number in the message.
    const std::size_t before = linesWith("NormalMap: invalid node type");
    const std::size_t named = linesWith("m NormalMap: invalid node type 14");
    const Keys keys = translate("m");
    // Looks the key up without inserting it and reads a missing one as an empty string, which is
    // how the table writes "no normal map".
    auto it = keys.find(0x119);
    EXPECT_EQ(it == keys.end() ? std::string() : it->second, c.expected) << c.source << c.enabled;
    EXPECT_EQ(linesWith("NormalMap: invalid node type") - before, c.logged ? 1u : 0u) << c.source;
    EXPECT_EQ(linesWith("m NormalMap: invalid node type 14") - named, c.logged ? 1u : 0u) << c.source;
    // The row with nothing connected never creates src, and deleting an object that doesn't exist
    // is a script error, hence the objExists guard.
    mel("delete m; if (`objExists src`) delete src;");
  }
}

TEST_F(StandardMaterialShaderTest, TheDisplacementMapComesFromTheDisplacementNode) {
  mel("createNode QELUberMaterial -n m; createNode QELDisplacement -n d; createNode testValue -n tex;"
      "setAttr tex.nodeType 18; connectAttr d.outColor m.displacementMap;");
  // The same object is asked again after each change to the scene, so its answers have to follow
  // the current switch and connections, not those of the first call.
  auto* material = userNode<Galvor::StandardMaterial>("m");
  // Off: no displacement node, whatever is connected.
  EXPECT_TRUE(material->getDisplacementNode().isNull());
  EXPECT_EQ(translate("m").count(0x11B), 0u);
  mel("setAttr m.displacementEnable 1");
  EXPECT_EQ(material->getDisplacementNode(), node("d"));
  // A displacement node without a map gives no displacement.
  EXPECT_EQ(translate("m").count(0x11B), 0u);
  mel("connectAttr tex.outColor d.map");
  EXPECT_EQ(translate("m").at(0x11B), "n " + std::to_string(QEL_MATERIAL_NODE_CHECKER_TEXTURE));
  // A node of another class on displacementMap is no displacement node.
  mel("createNode checker -n other; connectAttr -f other.outColor m.displacementMap");
  // getDisplacementNode returns whatever node is connected, without regard to its class. It is the
  // translation that tells the classes apart and leaves 0x11B out.
  EXPECT_EQ(material->getDisplacementNode(), node("other"));
  EXPECT_EQ(translate("m").count(0x11B), 0u);
  // displacementEnable is still on here, so the null result comes from the missing connection,
  // unlike the first check, where the switch was off.
  mel("disconnectAttr other.outColor m.displacementMap");
  EXPECT_TRUE(material->getDisplacementNode().isNull());
}

TEST_F(StandardMaterialShaderTest, TheScopeTranslatesItAsAnUberMaterialWithoutAVolume) {
  mel("createNode QELUberMaterial -n m; setAttr m.emissive 1");
  const mxo::Shader shader = context->getShader(node("m"), false);
  ASSERT_TRUE(shader.isValid());
  EXPECT_TRUE(shader.isSupportMaterial());
  EXPECT_EQ(parameterOf(shader, 0x116), "f 1 1 1 1");
  // Having no volume is an ordinary result, an invalid shader without an exception, both through
  // the context and from the node itself.
  EXPECT_FALSE(context->getVolumeShader(node("m"), false).isValid());
  EXPECT_FALSE(userNode<Galvor::StandardMaterial>("m")->getVolumeShader(scope).isValid());
}

TEST_F(StandardMaterialShaderTest, AFailedMaterialThrowsAndACriticalModeFailureToo) {
  // Reflections are on because the default material sets no unsigned key. This switch adds one,
  // the mode 0x108, which gives the failures injected into the unsigned setter below a call to
  // hit.
  mel("createNode QELUberMaterial -n m; setAttr m.reflections 1");
  auto* material = userNode<Galvor::StandardMaterial>("m");
  // An injected status is used up by the call it fails: the later translation creates its material
  // normally without any reset in between.
  qeltest::injectStatus("qelxCreateMaterial", QEL_ERROR_INTERNAL_ERROR);
  EXPECT_THROW(material->getShader(scope), MarloxException);
  // A failing mode call that is not critical is reported and the rest is set.
  qeltest::injectStatus("qelxMaterialSetParameterU", QEL_ERROR_INVALID_PARAMETER);
  const mxo::Shader shader = material->getShader(scope);
  // The failed mode is simply absent, while the reflection's index of refraction, 1.5 by default,
  // and the diffuse weight are still set.
  EXPECT_EQ(parameterOf(shader, 0x108), "");
  EXPECT_EQ(parameterOf(shader, 0x109), "f 1.5 1.5 1.5 1.5");
  EXPECT_EQ(parameterOf(shader, 0x101), "f 1 1 1 1");
  EXPECT_FALSE(errors().empty());
  // A critical one stops the translation.
  qeltest::injectStatus("qelxMaterialSetParameterU", QEL_ERROR_UNSPECIFIED);
  EXPECT_THROW(material->getShader(scope), MarloxException);
}
