// Object kinds: the host's MFn numbers, the kind table, and what nodes,
// attributes and data answer hasFn for.
#include <set>
#include <string>

#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnStringData.h>
#include <maya/MSelectionList.h>
#include <mayahost/Testing.h>

#include "HostFixture.h"

namespace {

// Finds a node by name through a selection list. An unknown name gives a null MObject rather than
// a test failure, so the checks on the result are what report it.
MObject nodeNamed(const char* name) {
  MSelectionList list;
  MObject node;
  if (list.add(name) && list.getDependNode(0, node)) return node;
  return MObject();
}

}  // namespace

using KindsTest = HostTest;

// Plug-in code tests raw numbers, so these must be the host's own.
TEST(Kinds, NumbersAreTheHostsOwn) {
  const struct {
    MFn::Type kind;
    int number;
  } host[] = {
      {MFn::kAnimCurve, 7},        {MFn::kTransform, 110},     {MFn::kCamera, 250},
      {MFn::kNurbsSurface, 294},   {MFn::kMesh, 296},          {MFn::kLight, 302},
      {MFn::kAmbientLight, 303},   {MFn::kShadingEngine, 320}, {MFn::kPluginLocatorNode, 454},
      {MFn::kSubdiv, 677},
  };
  // Both sides are compared as ints so that a mismatch prints the numbers, with the kind's name
  // appended.
  for (const auto& h : host) EXPECT_EQ(static_cast<int>(h.kind), h.number) << mayahost::testing::kindName(h.kind);
}

// Every kind has one name and one number, and derives, without a loop, from
// kBase through kinds the table has.
TEST(Kinds, TableIsOneTreeWithUniqueNamesAndNumbers) {
  using namespace mayahost::testing;
  const auto kinds = knownKinds();
  // Without a lower bound an empty table would pass the loop below without checking anything.
  ASSERT_GT(kinds.size(), 100u);
  std::set<int> numbers;
  std::set<std::string> names;
  for (MFn::Type k : kinds) {
    // insert reports false in second when the value was already there, which is how a duplicate
    // shows.
    EXPECT_TRUE(numbers.insert(k).second) << "number " << k << " twice";
    EXPECT_TRUE(names.insert(kindName(k)).second) << kindName(k) << " twice";
    EXPECT_GT(static_cast<int>(k), 0);
    EXPECT_LT(static_cast<int>(k), static_cast<int>(MFn::kLast));
    const auto chain = kindChain(k);
    // An assertion that stops the test, since front and back on an empty chain would be undefined.
    ASSERT_FALSE(chain.empty()) << kindName(k);
    EXPECT_EQ(chain.front(), k);
    EXPECT_EQ(chain.back(), MFn::kBase) << kindName(k) << " does not reach kBase";
    // The set drops repeats, so a kind met twice on the way up makes it smaller than the chain.
    EXPECT_EQ(std::set<MFn::Type>(chain.begin(), chain.end()).size(), chain.size()) << kindName(k) << " loops";
  }
  EXPECT_STREQ(kindName(MFn::kMesh), "kMesh");
  // The table has no kind numbered 3, so the fallback name is returned rather than null.
  EXPECT_STREQ(kindName(static_cast<MFn::Type>(3)), "kUnknownType");
  EXPECT_TRUE(kindChain(MFn::kInvalid).empty());
}

// The derivations the plug-in leans on.
TEST(Kinds, ChainsFollowTheHostsHierarchy) {
  using mayahost::testing::kindChain;
  const struct {
    MFn::Type kind;
    // Ancestors the chain must contain. Others may be present too, and their order is not checked.
    std::set<MFn::Type> has;
  } cases[] = {
      {MFn::kPluginLocatorNode, {MFn::kLocator, MFn::kShape, MFn::kDagNode, MFn::kDependencyNode}},
      {MFn::kMesh, {MFn::kSurface, MFn::kShape, MFn::kDagNode}},
      {MFn::kSubdiv, {MFn::kSurface}},
      {MFn::kSpotLight, {MFn::kNonExtendedLight, MFn::kNonAmbientLight, MFn::kLight, MFn::kShape}},
      {MFn::kVolumeLight, {MFn::kPointLight, MFn::kLight}},
      {MFn::kAmbientLight, {MFn::kLight}},
      {MFn::kBlinn, {MFn::kReflect, MFn::kLambert, MFn::kDependencyNode}},
      {MFn::kAnisotropy, {MFn::kReflect, MFn::kLambert}},
      {MFn::kAnimCurveTimeToDistance, {MFn::kAnimCurve, MFn::kDependencyNode}},
      {MFn::kFileTexture, {MFn::kTexture2d}},
      {MFn::kShadingEngine, {MFn::kSet}},
      {MFn::kPluginObjectSet, {MFn::kSet}},
      {MFn::kPluginTransformNode, {MFn::kTransform, MFn::kDagNode}},
      {MFn::kMeshVertComponent, {MFn::kSingleIndexedComponent, MFn::kComponent}},
      {MFn::kStringData, {MFn::kData}},
      {MFn::kEnumAttribute, {MFn::kAttribute}},
  };
  for (const auto& c : cases) {
    const auto chain = kindChain(c.kind);
    // A set, because the cases ask about membership and not position.
    const std::set<MFn::Type> got(chain.begin(), chain.end());
    for (MFn::Type k : c.has)
      EXPECT_TRUE(got.count(k)) << mayahost::testing::kindName(c.kind) << " lacks " << mayahost::testing::kindName(k);
  }
  // Siblings stay apart.
  const auto mesh = kindChain(MFn::kMesh);
  // Meshes and lights both derive from kShape, yet a chain holds a kind's ancestors and not its
  // siblings.
  EXPECT_EQ(std::set<MFn::Type>(mesh.begin(), mesh.end()).count(MFn::kLight), 0u);
  const auto lambert = kindChain(MFn::kLambert);
  // Derivation runs one way: blinn reaches both kReflect and kLambert, but plain lambert is not a
  // kReflect.
  EXPECT_EQ(std::set<MFn::Type>(lambert.begin(), lambert.end()).count(MFn::kReflect), 0u);
}

TEST(Kinds, HostNodeTypesHaveTheirKinds) {
  using mayahost::testing::kindOfNodeType;
  // Node type names do not spell out their kinds, as file and kFileTexture show, so the mapping
  // has to be looked up.
  EXPECT_EQ(kindOfNodeType("blinn"), MFn::kBlinn);
  EXPECT_EQ(kindOfNodeType("phongE"), MFn::kPhongExplorer);
  EXPECT_EQ(kindOfNodeType("file"), MFn::kFileTexture);
  EXPECT_EQ(kindOfNodeType("bump2d"), MFn::kBump);
  EXPECT_EQ(kindOfNodeType("animCurveTU"), MFn::kAnimCurveTimeToUnitless);
  EXPECT_EQ(kindOfNodeType("noSuchType"), MFn::kInvalid);
  // A null name is answered like an unknown type, with kInvalid.
  EXPECT_EQ(kindOfNodeType(nullptr), MFn::kInvalid);
}

TEST_F(KindsTest, NodesAnswerForTheirTypesKinds) {
  // The mesh hangs below the transform so that the checks can tell a node's own kind from its
  // parent's.
  mel("createNode transform -n t; createNode mesh -n m -p t; createNode lambert -n l");
  MObject t = nodeNamed("t"), m = nodeNamed("m"), l = nodeNamed("l");
  EXPECT_EQ(t.apiType(), MFn::kTransform);
  // Raw numbers are cast just as plug-in code does it: 110 is kTransform and 296 is kMesh.
  EXPECT_TRUE(t.hasFn(static_cast<MFn::Type>(110)));
  EXPECT_TRUE(m.hasFn(static_cast<MFn::Type>(296)));
  EXPECT_TRUE(m.hasFn(MFn::kSurface));
  EXPECT_TRUE(m.hasFn(MFn::kDagNode));
  // hasFn follows the type's chain and not the scene hierarchy, so having a transform as parent
  // does not count.
  EXPECT_FALSE(m.hasFn(MFn::kTransform));
  EXPECT_FALSE(m.hasFn(MFn::kInvalid));
  // A number outside the table is answered with false.
  EXPECT_FALSE(m.hasFn(static_cast<MFn::Type>(3)));
  EXPECT_EQ(l.apiType(), MFn::kLambert);
  EXPECT_FALSE(l.hasFn(MFn::kDagNode));
  // The host supplies this node in a fresh scene. 320 is kShadingEngine, which derives from kSet,
  // so both questions succeed.
  EXPECT_TRUE(nodeNamed("initialShadingGroup").hasFn(static_cast<MFn::Type>(320)));
  EXPECT_TRUE(nodeNamed("initialShadingGroup").hasFn(MFn::kSet));
  EXPECT_EQ(mel("nodeType -api m").asString(), "kMesh");
  EXPECT_EQ(mel("nodeType -api l").asString(), "kLambert");
  EXPECT_STREQ(l.apiTypeStr(), "kLambert");

  // Attributes and data objects have kinds of their own, not a node's.
  MFnNumericAttribute numeric;
  // Not added to a node: the kind belongs to the attribute object itself.
  MObject attr = numeric.create("weight", "w", MFnNumericData::kFloat, 1.0);
  EXPECT_TRUE(attr.hasFn(MFn::kNumericAttribute));
  EXPECT_TRUE(attr.hasFn(MFn::kAttribute));
  EXPECT_FALSE(attr.hasFn(MFn::kDependencyNode));
  MFnStringData strings;
  MObject data = strings.create("text");
  EXPECT_TRUE(data.hasFn(MFn::kStringData));
  EXPECT_TRUE(data.hasFn(MFn::kData));
  EXPECT_FALSE(data.hasFn(MFn::kAttribute));
}
