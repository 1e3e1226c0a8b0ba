// The standard material's version upgrade on a scene file of the earlier
// layout: what each node ends with after the open or import, what the log
// says, that nodes made by scripts are left alone, and the same scene saved
// and read again.
#include <string>

#include <maya/MFnDependencyNode.h>
#include <maya/MPlugArray.h>
#include <mayahost/Session.h>

#include "NodesFixture.h"
#include "nodes/MarloxStandardMaterial.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

const std::string kFixture = std::string(NODES_SCENES_DIR) + "/standard_material_v1.ma";

}  // namespace

class StandardMaterialUpgradeTest : public NodesTest {
 protected:
  // What feeds the plug: "node.attribute" with long names, "" for nothing.
  std::string sourceOf(const std::string& name) {
    const MPlug source = plug(name).source();
    return source.isNull() ? std::string() : source.name().asChar();
  }

  // Each node of the fixture as the upgrade leaves it, read upgraded or not.
  void expectUpgraded() {
    struct Case {
      const char* node;
      float roughness;         // reflectRoughness when nothing feeds it
      const char* roughnessBy;  // or what feeds it
      const char* normalBy;     // what feeds normalMap
      bool normalMapEnable;
    };
    const Case cases[] = {
        {"roughOnly", 0.3f, "", "", true},  // the normal map as stored
        {"texturedRoughness", 0, "roughnessChecker.outAlpha", "", false},
        {"twoNormals", 0.2f, "", "diffuseBump.outNormal", true},  // the first one only
        {"coatNormalOnly", 0.1f, "", "onlyBump.outNormal", true},
        {"normalMapTaken", 0.1f, "", "normalChecker.outColor", true},  // refused, the switch still on
    };
    for (const Case& c : cases) {
      const std::string n = c.node;
      SCOPED_TRACE(n);
      EXPECT_EQ(sourceOf(n + ".reflectRoughness"), c.roughnessBy);
      if (*c.roughnessBy == '\0') {
        EXPECT_NEAR(plug(n + ".reflectRoughness").asFloat(), c.roughness, 1e-6);
      }
      EXPECT_EQ(sourceOf(n + ".normalMap"), c.normalBy);
      EXPECT_EQ(plug(n + ".normalMapEnable").asBool(), c.normalMapEnable);
      for (const char* old : {"reflectRoughnessX", "diffuseNormal", "reflectNormal", "coatNormal", "refNormal"})
        EXPECT_EQ(sourceOf(n + "." + old), "") << old;
    }
    EXPECT_FLOAT_EQ(plug("roughOnly.normalMapB").asFloat(), 0.6f);
    // The node stored with the current version is left as it was.
    EXPECT_FLOAT_EQ(plug("current.reflectRoughness").asFloat(), 0.7f);
    EXPECT_EQ(sourceOf("current.diffuseNormal"), "currentBump.outNormal");
    EXPECT_EQ(sourceOf("current.normalMap"), "");
  }
};

TEST_F(StandardMaterialUpgradeTest, AnEarlierFileIsUpgradedOnceItIsOpen) {
  std::string error;
  ASSERT_TRUE(session().openScene(kFixture, &error)) << error;
  expectUpgraded();
  for (const char* n : {"roughOnly", "texturedRoughness", "twoNormals", "coatNormalOnly", "normalMapTaken"})
    EXPECT_EQ(linesWith(std::string("UpgradeMaterial: ") + n + " from ver 1"), 1u) << n;
  EXPECT_EQ(linesWith("UpgradeMaterial: current"), 0u);
  // The version stays as read until the next save.
  EXPECT_EQ(plug("twoNormals.materialVersion").asInt(), 1);
  // The shading group's material is still the one it was.
  EXPECT_EQ(sourceOf("roughOnlySG.surfaceShader"), "roughOnly.outColor");
}

TEST_F(StandardMaterialUpgradeTest, AnImportUpgradesItsOwnNodesAndNotTheScriptsOnes) {
  mel("createNode QELUberMaterial -n scripted; setAttr scripted.reflectRoughnessX 0.3;"
      "createNode bump2d -n scriptedBump; connectAttr scriptedBump.outNormal scripted.diffuseNormal");
  mel("file -import \"" + kFixture + "\"");
  expectUpgraded();
  EXPECT_FLOAT_EQ(plug("scripted.reflectRoughness").asFloat(), 0.5f);
  EXPECT_EQ(sourceOf("scripted.diffuseNormal"), "scriptedBump.outNormal");
  EXPECT_EQ(linesWith("UpgradeMaterial: scripted"), 0u);
}

TEST_F(StandardMaterialUpgradeTest, TheUpgradedSceneSavedAndReadAgainStaysAsItIs) {
  std::string error;
  ASSERT_TRUE(session().openScene(kFixture, &error)) << error;
  const std::string path = scratchFile("upgraded.ma");
  mel("file -rename \"" + path + "\"; file -s");
  session().clearLog();
  ASSERT_TRUE(session().openScene(path, &error)) << error;
  EXPECT_EQ(linesWith("UpgradeMaterial"), 0u);
  expectUpgraded();
  for (const char* n : {"roughOnly", "texturedRoughness", "twoNormals", "coatNormalOnly", "normalMapTaken", "current"})
    EXPECT_EQ(plug(std::string(n) + ".materialVersion").asInt(), 2) << n;
}
