// The bump and normal-map nodes' file-load hook: a file name stored by an
// older scene becomes a file texture with its placement, connected to the
// colour input, once the open or import has finished; the path reaches the
// texture whole whatever it holds, and never runs as MEL.
#include <filesystem>
#include <fstream>
#include <string>

#include <mayahost/Session.h>

#include "NodesFixture.h"
#include "context/ShadingNode.h"
#include "shell/StringUtils.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

const char* const kPlacements[] = {"coverage", "translateFrame", "rotateFrame", "stagger",  "wrapU",
                                   "wrapV",    "repeatUV",       "offset",      "rotateUV", "mirrorU",
                                   "mirrorV"};

}  // namespace

class BumpFileTextureTest : public NodesTest {
 protected:
  // A scene file with a node of the type named bump1 whose stored file name
  // is the path (none when empty), between the lines before and after.
  std::string sceneWith(const std::string& file, const std::string& type, const std::string& path,
                        const std::string& before = "", const std::string& after = "") {
    const std::string scene = scratchFile(file);
    std::ofstream out(scene);
    out << "//Maya ASCII 2017 scene\nrequires maya \"2017\";\nrequires \"TolvanePelorin\" \"2.1.3.0\";\n"
        << before << "createNode " << type << " -n \"bump1\";\n";
    if (!path.empty()) out << "\tsetAttr \".src\" -type \"string\" " << melStringLiteral(path) << ";\n";
    out << after << "// End of " << file << "\n";
    return scene;
  }
  void open(const std::string& scene) {
    std::string error;
    ASSERT_TRUE(session().openScene(scene, &error)) << error;
  }
  std::string sourceOf(const std::string& name) {
    const MPlug source = plug(name).source();
    return source.isNull() ? std::string() : source.name().asChar();
  }
  // The file texture that drives bump1's colour, checked whole: its path,
  // and every placement output of the place2dTexture beside it.
  void expectFileTexture(const std::string& fileNode, const std::string& placeNode, const std::string& path) {
    EXPECT_EQ(sourceOf("bump1.color"), fileNode + ".outColor");
    EXPECT_EQ(mel("nodeType " + fileNode), "file");
    EXPECT_EQ(mel("getAttr " + fileNode + ".fileTextureName"), path);
    EXPECT_EQ(mel("nodeType " + placeNode), "place2dTexture");
    for (const char* attribute : kPlacements)
      EXPECT_EQ(sourceOf(fileNode + "." + attribute), placeNode + "." + attribute) << attribute;
    EXPECT_EQ(sourceOf(fileNode + ".uvCoord"), placeNode + ".outUV");
    EXPECT_EQ(sourceOf(fileNode + ".uvFilterSize"), placeNode + ".outUvFilterSize");
  }
};

TEST_F(BumpFileTextureTest, TheCommandFillsTheTemplateInOnePass) {
  const std::string command =
      Galvor::Node::fileTextureCommand("C:/maps/b.png", "bump1", "bump1.color").asChar();
  const std::string expected =
      "\n"
      "string $node = `shadingNode -asTexture -name texture_bump1 file`;\n"
      "setAttr ($node+\".fileTextureName\") -type \"string\" \"C:/maps/b.png\";\n"
      "connectAttr -f ($node+\".outColor\") \"bump1.color\";\n"
      "string $placeNode = `shadingNode -asUtility place2dTexture -name place_bump1`;\n"
      "connectAttr -f ($placeNode+\".coverage\") ($node+\".coverage\");\n"
      "connectAttr -f ($placeNode+\".translateFrame\") ($node+\".translateFrame\");\n"
      "connectAttr -f ($placeNode+\".rotateFrame\") ($node+\".rotateFrame\");\n"
      "connectAttr -f ($placeNode+\".stagger\") ($node+\".stagger\");\n"
      "connectAttr -f ($placeNode+\".wrapU\") ($node+\".wrapU\");\n"
      "connectAttr -f ($placeNode+\".wrapV\") ($node+\".wrapV\");\n"
      "connectAttr -f ($placeNode+\".repeatUV\") ($node+\".repeatUV\");\n"
      "connectAttr -f ($placeNode+\".offset\") ($node+\".offset\");\n"
      "connectAttr -f ($placeNode+\".rotateUV\") ($node+\".rotateUV\");\n"
      "connectAttr -f ($placeNode+\".mirrorU\") ($node+\".mirrorU\");\n"
      "connectAttr -f ($placeNode+\".mirrorV\") ($node+\".mirrorV\");\n"
      "connectAttr -f ($placeNode+\".outUV\") ($node+\".uv\");\n"
      "connectAttr -f ($placeNode+\".outUvFilterSize\") ($node+\".uvFilterSize\");\n";
  EXPECT_EQ(command, expected);
  // Tokens inside the path are the path's: nothing is replaced in them.
  const std::string tokens = Galvor::Node::fileTextureCommand("$parent/$inputAttr/$filename", "b", "b.c").asChar();
  EXPECT_NE(tokens.find("-type \"string\" \"$parent/$inputAttr/$filename\";"), std::string::npos) << tokens;
}

TEST_F(BumpFileTextureTest, AStoredFileNameBecomesAFileTextureAfterTheOpen) {
  // What fed the colour in the file is replaced.
  open(sceneWith("bump.ma", "QELBump", "C:/maps/b.png", "createNode checker -n \"old\";\n",
                 "connectAttr \"old.oc\" \"bump1.c\";\n"));
  expectFileTexture("texture_bump1", "place_bump1", "C:/maps/b.png");
  EXPECT_EQ(plug("bump1.filename").asString(), "C:/maps/b.png");  // kept until the host quits
}

TEST_F(BumpFileTextureTest, TakenNamesAreMadeUniqueAndTheNormalMapConvertsAlike) {
  open(sceneWith("taken.ma", "QELNormal", "maps/n.png",
                 "createNode checker -n \"texture_bump1\";\ncreateNode checker -n \"place_bump1\";\n"));
  const std::string fileNode = plug("bump1.color").source().node().isNull()
                                   ? std::string()
                                   : MFnDependencyNode(plug("bump1.color").source().node()).name().asChar();
  ASSERT_FALSE(fileNode.empty());
  EXPECT_NE(fileNode, "texture_bump1");
  EXPECT_EQ(fileNode.rfind("texture_bump", 0), 0u) << fileNode;
  const MPlug placement = plug(fileNode + ".uvCoord").source();
  ASSERT_FALSE(placement.isNull());
  const std::string placeNode = MFnDependencyNode(placement.node()).name().asChar();
  EXPECT_NE(placeNode, "place_bump1");
  expectFileTexture(fileNode, placeNode, "maps/n.png");
  EXPECT_EQ(mel("nodeType texture_bump1"), "checker");
}

TEST_F(BumpFileTextureTest, AHostilePathStaysOnePathAndRunsNothing) {
  const std::string marker = scratchFile("ran");
  const std::string paths[] = {
      "x\"; system(\"touch " + marker + "\"); \"",
      "x\"; createNode transform -n \"injected\"; \"",
      "C:\\maps\\$parent\\$inputAttr\\$filename.png",
      "a\\\"; createNode transform -n injected; //",
      "line\nbreak \"quoted\" \\",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    open(sceneWith("hostile.ma", "QELBump", path));
    expectFileTexture("texture_bump1", "place_bump1", path);
    EXPECT_EQ(mel("objExists injected"), "0");
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
}

TEST_F(BumpFileTextureTest, ImportConvertsAlikeAndNothingElseDoes) {
  // Importing converts as opening does.
  mel("file -import \"" + sceneWith("imported.ma", "QELBump", "maps/i.png") + "\"");
  expectFileTexture("texture_bump1", "place_bump1", "maps/i.png");

  // No stored file name, or a node made in the session: nothing happens.
  open(sceneWith("empty.ma", "QELBump", ""));
  EXPECT_EQ(sourceOf("bump1.color"), "");
  EXPECT_EQ(mel("objExists texture_bump1"), "0");
  mel("createNode QELBump -n made; setAttr made.filename -type \"string\" \"maps/m.png\"");
  EXPECT_EQ(sourceOf("made.color"), "");
}
