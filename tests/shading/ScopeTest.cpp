// The translation scope: one translation per node until it is dirty, the
// callbacks it registers and removes, the shadow-catcher lookup, plugs as
// values, the plug-in's folders, and the mends: cycles are cut, a diamond
// is translated once per node, the stale flag is safe between threads, and
// a dirty callback never reaches a scope that is gone.
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include <maya/MAnimControl.h>
#include <maya/MTime.h>
#include <mayahost/Session.h>

#include <TolvanePelorin/qel.h>

#include "ShadingFixture.h"
#include "ShadingTestNodes.h"
#include "shell/MayaUtils.h"

namespace {

std::size_t callbacks() { return mayahost::Session::current().callbackCount(); }

}  // namespace

TEST_F(ShadingTest, OneTranslationPerNodeUntilItIsDirty) {
  mel("createNode lambert -n l; createNode checker -n c; connectAttr c.outColor l.color;");
  const std::size_t before = callbacks();
  EXPECT_FALSE(scope.getShader(MObject(), false).isValid());
  EXPECT_EQ(callbacks(), before);

  const mxo::Shader first = shaderOf("l");
  ASSERT_TRUE(first.isValid());
  EXPECT_EQ(callbacks(), before + 1);
  const std::size_t checkers = liveNodesOfType(QEL_MATERIAL_NODE_CHECKER_TEXTURE);
  EXPECT_EQ(shaderOf("l").getHandle(), first.getHandle());
  EXPECT_EQ(liveNodesOfType(QEL_MATERIAL_NODE_CHECKER_TEXTURE), checkers);
  EXPECT_EQ(scope.lookupShader(getNodeUUID(node("l"))).getHandle(), first.getHandle());

  // An edit of the node, or upstream of it, makes the next request
  // translate again; the new shader is cached in place of the old one.
  mel("setAttr l.diffuse 0.5;");
  const mxo::Shader second = shaderOf("l");
  ASSERT_TRUE(second.isValid());
  EXPECT_NE(second.getHandle(), first.getHandle());
  EXPECT_EQ(shaderOf("l").getHandle(), second.getHandle());
  mel("setAttr c.color1 0 1 0;");
  const mxo::Shader third = shaderOf("l");
  EXPECT_NE(third.getHandle(), second.getHandle());
  EXPECT_EQ(shaderOf("l").getHandle(), third.getHandle());
  EXPECT_EQ(callbacks(), before + 1);
  // Forced, it translates whatever the cache holds.
  EXPECT_NE(scope.getShader(node("l"), true).getHandle(), third.getHandle());
}

TEST_F(ShadingTest, AnEmptyTranslationIsTriedAgainAndItsCallbacksGoWithTheScope) {
  mel("createNode bump2d -n b;");
  const std::size_t before = callbacks();
  // Each request translates again; the node keeps the one callback of the
  // first (a long-lived scope asked again and again gains none).
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FALSE(shaderOf("b").isValid());
    EXPECT_EQ(callbacks(), before + 1);
  }
  scope.reset();
  context->cleanScene();
  EXPECT_EQ(callbacks(), before);
}

TEST_F(ShadingTest, ShadowCatcherLookup) {
  mel("createNode lambert -n l; createNode testShadowCatcher -n a; createNode testShadowCatcher -n b;");
  shaderOf("l");
  EXPECT_FALSE(scope.getShadowCatcherShader().isValid());
  const mxo::Shader a = shaderOf("a");
  const mxo::Shader b = shaderOf("b");
  ASSERT_TRUE(a.isValid() && b.isValid());
  const bool aFirst = getNodeUUID(node("a")) < getNodeUUID(node("b"));
  EXPECT_EQ(scope.getShadowCatcherShader().data(), (aFirst ? a : b).data());
}

TEST_F(ShadingTest, PlugsAsValues) {
  mel("createNode lambert -n l; setAttr l.color 0.2 0.4 0.6; setAttr l.diffuse 3;"
      "createNode animCurveTU -n curve; setAttr curve.ktv[0].kt 1; setAttr curve.ktv[0].kv 0.25;"
      "setAttr curve.ktv[1].kt 24; setAttr curve.ktv[1].kv 0.75;"
      "createNode lambert -n animated; connectAttr curve.output animated.diffuse;"
      "createNode place2dTexture -n p; setAttr p.repeatUV 2 3;");
  MFnDependencyNode lambert(node("l"));
  EXPECT_TRUE(isConstant(scope.getValue(lambert, "color"), 0.2f, 0.4f, 0.6f, 0));
  EXPECT_TRUE(isConstant(scope.getValue(lambert, "diffuse"), 3, 3, 3, 3));
  EXPECT_TRUE(isConstant(scope.getValue(MFnDependencyNode(node("p")), "repeatUV"), 2, 3, 0, 0));
  // An animation curve counts as no connection: the current value.
  EXPECT_TRUE(isConstant(scope.getValue(MFnDependencyNode(node("animated")), "diffuse"), 0.25f, 0.25f, 0.25f, 0.25f));
  MAnimControl::setCurrentTime(MTime(24.0, MTime::kFilm));
  EXPECT_TRUE(isConstant(scope.getValue(MFnDependencyNode(node("animated")), "diffuse"), 0.75f, 0.75f, 0.75f, 0.75f));
  // A missing plug is the null value, which the default replaces.
  EXPECT_TRUE(scope.getValue(lambert, "noSuchAttribute").isNull());
  EXPECT_TRUE(scope.getValue(MPlug()).isNull());
  EXPECT_TRUE(isConstant(scope.getValue(MPlug(), mxo::Value(7.0f)), 7, 7, 7, 7));
  EXPECT_TRUE(isConstant(scope.getValue(plug("l.diffuse"), mxo::Value(7.0f)), 3, 3, 3, 3));
}

TEST_F(ShadingTest, ConnectionsToChildrenTakeComponents) {
  mel("createNode lambert -n l; setAttr l.color 0.2 0.4 0.6; createNode checker -n c;"
      "connectAttr c.outColorG l.colorG;"
      "createNode lambert -n red; connectAttr c.outColorR red.diffuse;");
  // The second child alone connected: x and z stay the constants.
  const mxo::Value color = scope.getValue(MFnDependencyNode(node("l")), "color");
  ASSERT_FALSE(color.isConstant());
  void* sum = color.getNode().getHandle();
  EXPECT_EQ(inputOf(sum, "op").u, QEL_MATERIAL_NODE_OP_ADD);
  EXPECT_TRUE(holds(inputOf(sum, "color1"), 0, 0, 0.6f, 0));
  void* first = inputOf(sum, "color0").handle;
  EXPECT_TRUE(holds(inputOf(first, "color0"), 0.2f, 0, 0, 0));
  void* y = inputOf(first, "color1").handle;
  EXPECT_EQ(inputOf(y, "op").u, QEL_MATERIAL_NODE_OP_MUL);
  EXPECT_TRUE(holds(inputOf(y, "color1"), 0, 1, 0, 0));

  // The red child of a texture's colour output: the texture's x.
  const mxo::Value redChild = scope.getConnectedValue(plug("red.diffuse"));
  ASSERT_FALSE(redChild.isConstant());
  void* select = redChild.getNode().getHandle();
  EXPECT_EQ(inputOf(select, "op").u, QEL_MATERIAL_NODE_OP_SELECT_X);
  EXPECT_EQ(nodeTypeOf(inputOf(select, "color0").handle), QEL_MATERIAL_NODE_BLEND_VALUE);
  EXPECT_TRUE(scope.getConnectedValue(plug("l.colorR")).isNull());
}

TEST_F(ShadingTest, ArrayValuesInIndexOrder) {
  mel("createNode plusMinusAverage -n p; setAttr p.input1D[3] 4; setAttr p.input1D[0] 1; setAttr p.input1D[9] 2;");
  std::vector<mxo::Value> values;
  scope.getArrayValues(MFnDependencyNode(node("p")), "input1D", values);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_TRUE(isConstant(values[0], 1, 1, 1, 1));
  EXPECT_TRUE(isConstant(values[1], 4, 4, 4, 4));
  EXPECT_TRUE(isConstant(values[2], 2, 2, 2, 2));
  scope.getArrayValues(MFnDependencyNode(node("p")), "noSuchArray", values);
  EXPECT_EQ(values.size(), 3u);
}

TEST_F(ShadingTest, ThePluginsFoldersAreBuiltOnce) {
  const MString icons = pluginIconsPath();
  EXPECT_EQ(icons, pluginIconsPath());
  const std::string text = icons.asChar();
  EXPECT_EQ(text.substr(text.size() - 6), "/icons");
  const std::string shaders = pluginShadersPath().asChar();
  EXPECT_EQ(shaders.substr(shaders.size() - 8), "/shaders");
}

TEST_F(ShadingTest, ACycleIsCutWithAWarningNamingItsNodes) {
  mel("createNode checker -n c1; createNode checker -n c2; connectAttr c2.outColor c1.color1;"
      "connectAttr c1.outColor c2.color2; createNode lambert -n l; connectAttr c1.outColor l.color;"
      "createNode multiplyDivide -n self; connectAttr self.output self.input1;"
      "createNode testLayer -n a; createNode testLayer -n b; connectAttr b.outColor a.inShader;"
      "connectAttr a.outColor b.inShader;");
  const mxo::Shader lambert = shaderOf("l");
  EXPECT_TRUE(lambert.isValid());
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find("c1 -> c2 -> c1"), std::string::npos) << warnings()[0];
  EXPECT_NE(warnings()[0].find("cut"), std::string::npos);

  // A node that feeds itself: its own value stands for nothing.
  const mxo::Value self = valueOf("self");
  EXPECT_TRUE(isConstant(self, 0, 0, 0, 0));
  EXPECT_EQ(linesWith("self -> self"), 1u);

  // Materials that ask for each other's shaders.
  const mxo::Shader a = shaderOf("a");
  ASSERT_TRUE(a.isValid());
  EXPECT_EQ(linesWith("a -> b -> a"), 1u);
  EXPECT_EQ(scope.data()->translation.depth, 0);
  EXPECT_TRUE(scope.data()->translation.values.empty());
  EXPECT_TRUE(scope.data()->translation.active.empty());
}

TEST_F(ShadingTest, ADiamondIsTranslatedOncePerNode) {
  // One texture and one value node feed two branches each, joined again.
  mel("createNode checker -n tex; createNode testValue -n v; setAttr v.input 0.5 0.5 0.5;"
      "createNode multiplyDivide -n left; createNode multiplyDivide -n right;"
      "connectAttr tex.outColor left.input1; connectAttr tex.outColor right.input1;"
      "connectAttr v.outColor left.input2; connectAttr v.outColor right.input2;"
      "createNode plusMinusAverage -n join; connectAttr left.output join.input3D[0];"
      "connectAttr right.output join.input3D[1]; createNode lambert -n l; connectAttr join.output3D l.color;"
      "connectAttr join.output3Dx l.diffuse;");
  ASSERT_TRUE(shaderOf("l").isValid());
  EXPECT_EQ(TestNodes::valueCalls, 1);
  EXPECT_EQ(liveNodesOfType(QEL_MATERIAL_NODE_CHECKER_TEXTURE), 1u);
  // The next translation computes again.
  scope.getShader(node("l"), true);
  EXPECT_EQ(TestNodes::valueCalls, 2);
}

TEST_F(ShadingTest, TheStaleFlagIsSafeBetweenTheCallbackAndTheTranslation) {
  mel("createNode lambert -n l;");
  ASSERT_TRUE(shaderOf("l").isValid());
  void* client = scope.data()->callbackClientData();
  MObject lambert = node("l");
  std::atomic<bool> done{false};
  std::thread marker([&] {
    MObject target = lambert;
    while (!done.load()) Galvor::Scope::nodeDirtyCallback(target, client);
  });
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(shaderOf("l").isValid());
  done.store(true);
  marker.join();
}

TEST_F(ShadingTest, ADirtyCallbackNeverReachesAScopeThatIsGone) {
  mel("createNode lambert -n l;");
  ASSERT_TRUE(shaderOf("l").isValid());
  void* client = scope.data()->callbackClientData();
  scope.reset();
  context->cleanScene();
  MObject lambert = node("l");
  Galvor::Scope::nodeDirtyCallback(lambert, client);
  Galvor::Scope::nodeDirtyCallback(lambert, nullptr);
  mel("setAttr l.diffuse 0.1;");
  SUCCEED();
}
