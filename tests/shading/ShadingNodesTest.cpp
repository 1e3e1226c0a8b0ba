// The shading-node bases: the file-loaded hook, the defaults of the
// translation virtuals, how the scope tells the plug-in's nodes by class,
// and the displacement node's settings.
#include <fstream>
#include <string>

#include <maya/MFnDependencyNode.h>
#include <mayahost/Session.h>

#include <TolvanePelorin/qel.h>

#include "ShadingFixture.h"
#include "ShadingTestNodes.h"
#include "context/Displacement.h"
#include "context/ShadingNode.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

}  // namespace

class ShadingNodesTest : public ShadingTest {
 protected:
  // A scene file that makes the given nodes.
  std::string sceneFile(const std::string& name, const std::string& body) {
    const std::string path = scratchFile(name);
    std::ofstream(path) << "//Maya ASCII 2017 scene\n//Name: " << name << "\nrequires maya \"2017\";\n"
                        << "currentUnit -l centimeter -a degree -t film;\n"
                        << body << "// End of " << name << "\n";
    return path;
  }
};

TEST_F(ShadingNodesTest, TheFileLoadedHookRunsOnceAfterTheFileThatMadeTheNode) {
  const std::string opened = sceneFile("opened.ma", "createNode testHook -n \"fromOpen\";\n");
  const std::string imported = sceneFile("imported.ma", "createNode testHook -n \"fromImport\";\n");
  mel("createNode testHook -n made;");
  EXPECT_EQ(TestNodes::fileLoadedCalls, 0);

  std::string error;
  ASSERT_TRUE(session().openScene(opened, &error)) << error;
  EXPECT_EQ(TestNodes::fileLoadedCalls, 1);
  mel("createNode testHook -n madeLater;");
  mel("file -import \"" + imported + "\";");
  // The import's node gets its hook; the opened one does not run again.
  EXPECT_EQ(TestNodes::fileLoadedCalls, 2);
  mel("file -import \"" + imported + "\";");
  EXPECT_EQ(TestNodes::fileLoadedCalls, 3);
}

TEST_F(ShadingNodesTest, ANodeDeletedWhileItsFileIsReadLeavesNoCallback) {
  const std::string path = sceneFile("gone.ma", "createNode testHook -n \"gone\";\ndelete \"gone\";\n");
  const std::size_t before = session().callbackCount();
  std::string error;
  ASSERT_TRUE(session().openScene(path, &error)) << error;
  EXPECT_EQ(TestNodes::fileLoadedCalls, 0);
  EXPECT_EQ(session().callbackCount(), before);
}

TEST_F(ShadingNodesTest, TheVirtualsDefaultToNothing) {
  mel("createNode QELDisplacement -n d; createNode testShadowCatcher -n s; createNode testLayer -n l;"
      "connectAttr d.outColor l.displacement;");
  auto* displacement = dynamic_cast<Galvor::ShaderNode*>(MFnDependencyNode(node("d")).userNode());
  ASSERT_NE(displacement, nullptr);
  EXPECT_FALSE(displacement->getShader(scope).isValid());
  EXPECT_FALSE(displacement->getVolumeShader(scope).isValid());
  EXPECT_TRUE(displacement->getDisplacementNode().isNull());
  auto* catcher = dynamic_cast<Galvor::ShaderNode*>(MFnDependencyNode(node("s")).userNode());
  EXPECT_FALSE(catcher->getVolumeShader(scope).isValid());
  auto* layer = dynamic_cast<Galvor::ShaderNode*>(MFnDependencyNode(node("l")).userNode());
  EXPECT_EQ(layer->getDisplacementNode(), node("d"));
  // The displacement node used as a material is a diffuse of its baked
  // colour, as any node without a material of its own.
  const mxo::Shader shader = shaderOf("d");
  ASSERT_EQ(nodeTypeOf(shader.getHandle()), QEL_MATERIAL_NODE_DIFFUSE);
  EXPECT_EQ(nodeTypeOf(inputOf(shader.getHandle(), "color").handle), QEL_MATERIAL_NODE_IMAGE_TEXTURE);
}

TEST_F(ShadingNodesTest, ThePluginsValueNodesAnswerForEveryOutput) {
  mel("createNode testValue -n v; setAttr v.input 0.1 0.2 0.3; createNode lambert -n l;"
      "connectAttr v.outColor l.color; createNode lambert -n r; connectAttr v.outColorB r.diffuse;");
  EXPECT_TRUE(isConstant(valueOf("v", "oc"), 0.1f, 0.2f, 0.3f, 0));
  EXPECT_TRUE(isConstant(valueOf("v", "anything"), 0.1f, 0.2f, 0.3f, 0));
  EXPECT_TRUE(holds(inputOf(shaderOf("l").getHandle(), "color"), 0.08f, 0.16f, 0.24f, 0));
  // From the blue child: the z component in all four.
  EXPECT_TRUE(holds(inputOf(shaderOf("r").getHandle(), "color"), 0.15f, 0.15f, 0.15f, 0));
}

TEST_F(ShadingNodesTest, DisplacementSettings) {
  mel("createNode QELDisplacement -n d; setAttr d.minHeight 0.5; setAttr d.maxHeight 2; setAttr d.subdivision 4;"
      "setAttr d.creaseWeight 3; setAttr d.boundary 1;");
  auto* displacement = dynamic_cast<Galvor::Displacement*>(MFnDependencyNode(node("d")).userNode());
  ASSERT_NE(displacement, nullptr);
  mxo::Value map(9.0f);
  float minHeight = 0, maxHeight = 0, crease = 0;
  int subdivision = 0, boundary = 0;
  // Nothing on "map": false, the null value, every setting read.
  EXPECT_FALSE(displacement->getValues(scope, map, minHeight, maxHeight, subdivision, crease, boundary));
  EXPECT_TRUE(map.isNull());
  EXPECT_FLOAT_EQ(minHeight, 0.5f);
  EXPECT_FLOAT_EQ(maxHeight, 2.0f);
  EXPECT_EQ(subdivision, 4);
  EXPECT_FLOAT_EQ(crease, 3.0f);
  EXPECT_EQ(boundary, 2);  // "Edge"
  mel("setAttr d.boundary 0;");
  displacement->getValues(scope, map, minHeight, maxHeight, subdivision, crease, boundary);
  EXPECT_EQ(boundary, 1);  // "Edge And Corner"

  // A source that translates to a constant: false, with the constant.
  mel("createNode contrast -n k; setAttr k.value 0.5 0.5 0.5; connectAttr k.outValue d.map;");
  EXPECT_FALSE(displacement->getValues(scope, map, minHeight, maxHeight, subdivision, crease, boundary));
  EXPECT_TRUE(isConstant(map, 0.5f, 0.5f, 0.5f, 0));
  mel("createNode checker -n c; connectAttr -f c.outColor d.map;");
  EXPECT_TRUE(displacement->getValues(scope, map, minHeight, maxHeight, subdivision, crease, boundary));
  EXPECT_EQ(nodeTypeOf(map.getNode().getHandle()), QEL_MATERIAL_NODE_BLEND_VALUE);
}
