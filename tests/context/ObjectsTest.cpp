// The translated objects' common ground: the mixing step and the state
// hashes (known answers), the scene state hash, objects without a node,
// pointing an object at another node, the attribute readers, and the
// castsShadows bookkeeping of portals.
#include <cstdint>
#include <string>

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>

#include "ContextFixture.h"
#include "context/MarloxLight.h"
#include "context/NodeAttributeReaders.h"
#include "context/StateHash.h"

// The expected values are fixed constants, so a change to the mixing step shows here even when
// both sides of the other hash tests would change together.
TEST(StateHash, KnownAnswers) {
  struct Case {
    std::uint64_t seed;
    std::string bytes;
    // Needed because std::string::data() never returns null. A null pointer is an input of its
    // own: 16 counts over null give 0xfffffffffffffff0, while 16 zero bytes give
    // 0x582e90413090f5ca.
    bool null;
    std::size_t count;
    std::uint64_t expected;
  };
  // The rows with zero bytes use the count constructor, since a plain literal would end at the
  // first null. The row with 0xff and 0x80 pins how bytes above 0x7f are read, where signed and
  // unsigned char differ.
  const Case cases[] = {
      {0, "", true, 0, 0},
      {0, "", true, 16, 0xfffffffffffffff0ull},  // 16 x (2^61 - 1), wrapped
      {0xdeadbeef, "", true, 128, 0x887fff21522fc7ull},
      {0, std::string(1, '\0'), false, 1, 0x1fffffffffffffffull},
      {0, "abc", false, 3, 0xdfcf9fe78fffff99ull},
      {0x0123456789abcdefull, "\xff\x80\x01", false, 3, 0x532d98872512c73dull},
      {0, std::string(16, '\0'), false, 16, 0x582e90413090f5caull},  // a null MObject's bytes
  };
  for (const Case& c : cases)
    EXPECT_EQ(mixHash(c.seed, c.null ? nullptr : c.bytes.data(), c.count), c.expected) << c.bytes.size();
  // Eight bytes of a value, lowest first.
  EXPECT_EQ(mixHash64(0, 0x1122334455667788ull), 0xb1d616df9b76f67aull);
}

using ObjectsTest = ContextTest;

// An empty dag path leaves the object without a node. Each query must still answer, and
// registering callbacks must be harmless.
TEST_F(ObjectsTest, AnObjectWithoutANodeHasNoKeyNoCallbacksAndTheNullHash) {
  build();
  MarloxLight light(context.get(), MDagPath());
  EXPECT_EQ(light.uuid(), "");
  light.registerCallbacks();
  EXPECT_FALSE(light.hasCallbacks());
  const MObject none;
  // The node hash of such an object is the hash of the raw bytes of a default MObject with seed 0.
  // The next check pins it to the table's value for 16 zero bytes.
  EXPECT_EQ(light.nodeHash(), mixHash(0, &none, sizeof none));
  EXPECT_EQ(light.nodeHash(), 0x582e90413090f5caull);
  EXPECT_FALSE(light.dagPath().isValid());
  // An invalid path adds nothing, so the state hash stops at the node hash.
  EXPECT_EQ(light.stateHash(), light.nodeHash());
  // The context refuses an object whose key is empty, and its list stays at 0.
  EXPECT_FALSE(context->registerObject(std::make_unique<MarloxLight>(context.get(), MDagPath())));
  EXPECT_EQ(context->objectCount(), 0u);
}

TEST_F(ObjectsTest, HashesFollowTheNodeItsPathAndItsAttributeCount) {
  mel("createNode transform -n t; createNode pointLight -n lamp -p t");
  build();
  // The update stores the state hash; stateHash() computes it afresh. The two agree until the
  // scene changes.
  ASSERT_TRUE(update());
  MarloxObject* lamp = objectOf("lamp");
  const std::uint64_t before = lamp->stateHash();
  EXPECT_EQ(before, lamp->storedStateHash());
  mel("setAttr lamp.intensity 5");  // a value: the node hash stays
  EXPECT_EQ(lamp->stateHash(), before);
  mel("setAttr t.translateY 2");  // the world matrix
  EXPECT_NE(lamp->stateHash(), before);
  const std::uint64_t nodeBefore = lamp->nodeHash();
  mel("addAttr -ln extra -at double lamp");  // one attribute more
  EXPECT_NE(lamp->nodeHash(), nodeBefore);
  // Removing the attribute brings back the earlier hash, so it follows the present count and not
  // the number of edits.
  mel("deleteAttr lamp.extra");
  EXPECT_EQ(lamp->nodeHash(), nodeBefore);
  // The visibility switched is that of the parent transform, not of the lamp: the state hash takes
  // in the path above the node.
  mel("setAttr t.visibility 0");
  const std::uint64_t hidden = lamp->stateHash();
  mel("setAttr t.visibility 1");
  EXPECT_NE(lamp->stateHash(), hidden);
}

// The expected value is rebuilt by hand: the context's address as seed, then the stored hash of
// each listed object in the list's own order, and the camera last. Changing that order or the seed
// changes the result.
TEST_F(ObjectsTest, TheSceneStateHashFoldsTheStoredHashesInKeyOrder) {
  mel("createNode pointLight -n l1; createNode pointLight -n l2");
  build();
  ASSERT_TRUE(update());
  const std::uint64_t h = context->sceneStateHash();
  EXPECT_EQ(context->sceneStateHash(), h);
  std::uint64_t folded = reinterpret_cast<std::uintptr_t>(context.get());
  for (const auto& entry : context->objectList()) folded = mixHash64(folded, entry.second->storedStateHash());
  folded = mixHash64(folded, context->cameraObject().storedStateHash());
  EXPECT_EQ(h, folded);

  mel("setAttr l1.intensity 4");  // no stored hash changes
  ASSERT_TRUE(update());
  EXPECT_EQ(context->sceneStateHash(), h);
  mel("setAttr transform1.translateX 1");  // l1's stored hash changes
  // The fold reads stored hashes, so the move shows only after an update has stored l1's new one.
  ASSERT_TRUE(update());
  EXPECT_NE(context->sceneStateHash(), h);

  // The seed is the context: another context over the same scene differs.
  MarloxContext other;
  other.setCallbacksDisabled(true);
  ASSERT_TRUE(other.buildScene(false, false, true));
  EXPECT_NE(other.sceneStateHash(), context->sceneStateHash());
  other.cleanScene();
}

TEST_F(ObjectsTest, PointingAnObjectAtAnotherNodeMovesItsKey) {
  mel("createNode pointLight -n l1; createNode pointLight -n l2");
  build();
  ASSERT_TRUE(update());
  MarloxCamera& camera = context->cameraObject();
  camera.setNode(node("perspShape"));
  EXPECT_EQ(camera.uuid(), uuidOf("perspShape"));
  EXPECT_TRUE(context->needsUpdate());  // the camera flag, not the queue
  EXPECT_TRUE(context->dirtyObjectList().empty());
  ASSERT_TRUE(update());
  // The update is what registers callbacks for the new node; setNode alone does not.
  EXPECT_TRUE(camera.hasCallbacks());
  camera.setNode(node("perspShape"));  // the same node: only marked
  EXPECT_TRUE(camera.hasCallbacks());
  camera.setNode(node("topShape"));
  // A different node drops the callbacks of the old one, and the object has none until it is
  // updated again.
  EXPECT_FALSE(camera.hasCallbacks());
  EXPECT_EQ(camera.uuid(), uuidOf("topShape"));
}

// Each default differs from the stored value (-1 against 7, false against 1), so a fallback cannot
// pass for a successful read. A missing attribute and a null node both give the default.
TEST_F(ObjectsTest, AttributeReadersFallBackToTheirDefaults) {
  mel("createNode network -n n; addAttr -ln count -at long n; setAttr n.count 7; addAttr -ln label -dt \"string\" n;"
      "setAttr -type \"string\" n.label \"text\"; addAttr -ln flag -at bool n; setAttr n.flag 1");
  const MObject n = node("n"), none;
  EXPECT_EQ(getNodeInt(n, "count", -1), 7);
  EXPECT_EQ(getNodeInt(n, "missing", -1), -1);
  EXPECT_EQ(getNodeInt(none, "count", -1), -1);
  EXPECT_EQ(getNodeString(n, "label", "none"), "text");
  EXPECT_EQ(getNodeString(n, "missing", "none"), "none");
  EXPECT_TRUE(getNodeBool(n, "flag", false));
  EXPECT_FALSE(getNodeBool(none, "flag", false));
}

TEST_F(ObjectsTest, TheConnectedSourceLooksAtTheFirstChildrenAndSkipsAnimation) {
  mel("createNode lambert -n mat; createNode lambert -n src; createNode lambert -n other;"
      "createNode animCurveTU -n curve; addAttr -ln weight -at double mat");
  MFnDependencyNode mat(node("mat"));
  struct Case {
    const char* setup;
    const char* plug;
    bool found;
    const char* source;
  };
  // The rows run in order on one scene and their connections add up. Row three replaces the
  // whole-colour connection by one on the green child; row four adds blue while green is still
  // connected, so green is found.
  const Case cases[] = {
      {"", "color", false, ""},
      {"connectAttr src.outColor mat.color", "color", true, "src.outColor"},
      {"disconnectAttr src.outColor mat.color; connectAttr src.outColorG mat.colorG", "color", true, "src.outColorG"},
      {"connectAttr other.outColorR mat.colorB", "color", true, "src.outColorG"},  // child 1 comes first
      {"connectAttr curve.output mat.weight", "weight", false, ""},                // animated: its value counts
  };
  for (const Case& c : cases) {
    if (*c.setup) mel(c.setup);
    MPlug source;
    EXPECT_EQ(findConnectedSourcePlug(mat.findPlug(c.plug, true), source), c.found) << c.setup;
    if (c.found) {
      EXPECT_EQ(source.name(), c.source) << c.setup;
    }
  }
}

TEST_F(ObjectsTest, PortalsGiveBackTheCastsShadowsTheyTook) {
  mel("createNode transform -n et; createNode QELEnvLight -n env -p et; createNode transform -n mt -p et;"
      "createNode mesh -n m -p mt; createNode mesh -n other");
  build();
  auto* env = dynamic_cast<MarloxNode*>(objectOf("env"));
  ASSERT_NE(env, nullptr);
  // The flag files the mesh in one of two groups, and restoreCastsShadows(true) gives back only
  // those taken with true. Hence m returns to 1 while other stays at 0.
  env->suppressCastsShadows(node("m"), true);
  env->suppressCastsShadows(node("other"), false);
  EXPECT_EQ(mel("getAttr m.castsShadows"), "0");
  EXPECT_EQ(mel("getAttr other.castsShadows"), "0");
  env->restoreCastsShadows(true);
  EXPECT_EQ(mel("getAttr m.castsShadows"), "1");
  EXPECT_EQ(mel("getAttr other.castsShadows"), "0");
  // What is left goes back when the object goes.
  mel("delete et");
  ASSERT_TRUE(update());
  // Only other can be checked, as m was deleted along with et. The "?" makes the comparison fail,
  // rather than the query, if other has no object.
  EXPECT_EQ(objectOf("other") ? mel("getAttr other.castsShadows") : std::string("?"), "1");
}
