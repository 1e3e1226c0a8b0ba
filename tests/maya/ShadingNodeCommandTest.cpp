// The MEL that builds texture networks: shadingNode with its kinds and
// unique names, string variables set from backticks, string attributes set
// with -type "string", and connectAttr -f replacing what fed a plug.
#include <string>

#include "HostFixture.h"

class ShadingNodeCommandTest : public HostTest {};

TEST_F(ShadingNodeCommandTest, MakesNodesOfEachKindUnderUniqueNames) {
  EXPECT_EQ(mel("shadingNode -asTexture file -name texture_bump1").asString(), "texture_bump1");
  // A taken name gets the next number; no name gives the type's own.
  EXPECT_EQ(mel("shadingNode -asTexture file -name texture_bump1").asString(), "texture_bump2");
  EXPECT_EQ(mel("shadingNode -asUtility place2dTexture").asString(), "place2dTexture1");
  const int lamberts = mel("size(`ls -type lambert`)").asInt();
  EXPECT_EQ(mel("shadingNode -as lambert -n \"skin\"").asString(), "skin");
  EXPECT_EQ(mel("nodeType skin").asString(), "lambert");
  EXPECT_EQ(mel("shadingNode -asUtility -n n# plusMinusAverage").asString(), "n1");
  // -shared answers the node that has the name.
  EXPECT_EQ(mel("shadingNode -asShader -shared -n skin lambert").asString(), "skin");
  EXPECT_EQ(mel("size(`ls -type lambert`)").asInt(), lamberts + 1);
  // The new node is selected unless asked not to be.
  EXPECT_EQ(mel("ls -sl").asStringArray(), std::vector<std::string>{"n1"});
  mel("shadingNode -asTexture -ss checker");
  EXPECT_EQ(mel("ls -sl").asStringArray(), std::vector<std::string>{"n1"});

  EXPECT_NE(melError("shadingNode file").find("Exactly one of the flags"), std::string::npos);
  EXPECT_NE(melError("shadingNode -asTexture -asUtility file").find("Exactly one of the flags"), std::string::npos);
  EXPECT_NE(melError("shadingNode -asTexture noSuchType").find("Unknown object type: noSuchType"),
            std::string::npos);
  EXPECT_NE(melError("shadingNode -asTexture").find("One node type is needed"), std::string::npos);
}

TEST_F(ShadingNodeCommandTest, BuildsAFileTextureNetworkFromVariables) {
  mel("createNode checker -n old; createNode checker -n other; createNode lambert -n target;"
      "connectAttr old.outColor target.color");
  // Without -f a fed plug refuses a second source.
  EXPECT_NE(melError("connectAttr other.outColor target.color").find("already has an incoming connection"),
            std::string::npos);
  mel("string $node = `shadingNode -asTexture -name texture_x file`;\n"
      "setAttr ($node+\".fileTextureName\") -type \"string\" \"C:\\\\maps\\\\a \\\"b\\\".png\";\n"
      "connectAttr -f ($node+\".outColor\") \"target.color\";\n"
      "string $placeNode = `shadingNode -asUtility place2dTexture -name place_x`;\n"
      "connectAttr -f ($placeNode+\".outUV\") ($node+\".uv\");");
  EXPECT_EQ(mel("getAttr texture_x.fileTextureName").asString(), "C:\\maps\\a \"b\".png");
  EXPECT_EQ(mel("listConnections -s 1 -d 0 -p 1 target.color").asStringArray(),
            std::vector<std::string>{"texture_x.outColor"});
  EXPECT_EQ(mel("listConnections -s 1 -d 0 -p 1 texture_x.uvCoord").asStringArray(),
            std::vector<std::string>{"place_x.outUV"});
  EXPECT_TRUE(mel("listConnections -s 0 -d 1 old.outColor").asStringArray().empty());
}
