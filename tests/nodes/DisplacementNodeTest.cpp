// The displacement node: its attribute table, its limits at work, and the
// settings that its reader hands the mesh translation.
#include <string>

#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>

#include <TolvanePelorin/qel.h>

#include "NodesFixture.h"
#include "context/MarloxMesh.h"
#include "nodes/MarloxDisplacement.h"

namespace {

// The role fixes the flags the table test expects. An Input is keyable, stored, writable and
// connectable; a Setting is stored and writable but neither keyable nor connectable; an Output is
// readable and connectable but neither stored nor writable.
enum class Role { Input, Setting, Output };

// A number beside a false flag is filler: min, softMax and max are read only when the matching
// flag is set.
struct Attr {
  const char* name;
  const char* shortName;
  MFnNumericData::Type type;  // kInvalid for the enum
  // A three-channel attribute is checked against the three values, a scalar against d[0] alone,
  // and the enum against none of them.
  float d[3];
  bool hasMin;
  double min;
  bool hasSoftMax;
  double softMax;
  bool hasMax;
  double max;
  Role role;
};

// The order counts: the rows are matched one by one with the last top-level attributes of the
// node, so a new attribute needs its row at the same position.
const Attr kAttributes[] = {
    {"map", "m", MFnNumericData::k3Float, {0.644f, 0.644f, 0.644f}, false, 0, false, 0, false, 0, Role::Input},
    {"minHeight", "miH", MFnNumericData::kFloat, {0}, true, 0, true, 1000, true, 9999999, Role::Input},
    {"maxHeight", "maH", MFnNumericData::kFloat, {0}, true, 0, true, 1000, true, 9999999, Role::Input},
    {"subdivision", "sub", MFnNumericData::kInt, {0}, true, 0, true, 10, false, 0, Role::Input},
    {"creaseWeight", "cw", MFnNumericData::kFloat, {6}, true, 0, true, 1000, true, 9999999, Role::Input},
    {"boundary", "b", MFnNumericData::kInvalid, {0}, false, 0, false, 0, false, 0, Role::Setting},
    {"outColor", "oc", MFnNumericData::k3Float, {0, 0, 0}, false, 0, false, 0, false, 0, Role::Output},
};

}  // namespace

class DisplacementNodeTest : public NodesTest {
 protected:
  // The numbers start at -1, which no case below expects, so a setting the reader leaves unwritten
  // fails its comparison.
  struct Settings {
    bool displaced = false;
    mxo::Value map;
    float minHeight = -1, maxHeight = -1, creaseWeight = -1;
    int subdivision = -1, boundary = -1;
  };
  // A missing node is reported without ending the test, because gtest's fatal assertions need a
  // void function; the caller then compares the -1 defaults.
  Settings settingsOf(const std::string& name) {
    Settings s;
    auto* d = userNode<Galvor::Displacement>(name);
    EXPECT_NE(d, nullptr);
    if (d) s.displaced = d->getValues(scope, s.map, s.minHeight, s.maxHeight, s.subdivision, s.creaseWeight, s.boundary);
    return s;
  }
};

TEST_F(DisplacementNodeTest, TheAttributeTable) {
  mel("createNode QELDisplacement -n d");
  MFnDependencyNode fn(node("d"));
  std::vector<std::string> roots;
  for (unsigned int i = 0; i < fn.attributeCount(); ++i) {
    MFnAttribute a(fn.attribute(i));
    // Children of a compound have a parent and are dropped, so map counts once.
    if (a.parent().isNull()) roots.push_back(a.name().asChar());
  }
  // This has to be fatal: the subtraction below is unsigned and would wrap round with fewer roots
  // than rows, giving an index far outside the vector.
  ASSERT_GE(roots.size(), std::size(kAttributes));
  // Whatever precedes the last seven roots is skipped: with 20 roots the comparison would start at
  // index 13.
  const std::size_t first = roots.size() - std::size(kAttributes);
  for (std::size_t i = 0; i < std::size(kAttributes); ++i) {
    const Attr& want = kAttributes[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(roots[first + i], want.name);
    MObject attribute = fn.attribute(want.name);
    MFnAttribute a(attribute);
    EXPECT_EQ(a.shortName(), want.shortName);
    const bool input = want.role == Role::Input, output = want.role == Role::Output;
    EXPECT_EQ(a.isKeyable(), input);
    EXPECT_EQ(a.isStorable(), !output);
    EXPECT_EQ(a.isReadable(), output);
    EXPECT_EQ(a.isWritable(), !output);
    EXPECT_EQ(a.isConnectable(), want.role != Role::Setting);
    MPlug p(node("d"), attribute);
    // The enum has no numeric type or limits, so its field names and its default of 0 are checked
    // here and the numeric checks below are skipped.
    if (want.type == MFnNumericData::kInvalid) {
      MFnEnumAttribute e(attribute);
      EXPECT_EQ(e.fieldName(1), "Edge");
      EXPECT_EQ(e.fieldName(0), "Edge And Corner");
      EXPECT_EQ(p.asShort(), 0);
      continue;
    }
    MFnNumericAttribute n(attribute);
    EXPECT_EQ(n.unitType(), want.type);
    if (p.numChildren() == 3) {
      for (unsigned int c = 0; c < 3; ++c) EXPECT_NEAR(p.child(c).asFloat(), want.d[c], 1e-6);
    } else {
      // The integer subdivision is read as a float too, so one comparison serves both scalar
      // types.
      EXPECT_NEAR(p.asFloat(), want.d[0], 1e-6);
    }
    double v = 0;
    EXPECT_EQ(n.hasMin(), want.hasMin);
    // The value is compared only when getMin succeeds, since v would otherwise hold an older
    // number; the two maxima below share v in the same way.
    if (want.hasMin && n.getMin(v)) {
      EXPECT_EQ(v, want.min);
    }
    EXPECT_EQ(n.hasSoftMax(), want.hasSoftMax);
    if (want.hasSoftMax && n.getSoftMax(v)) {
      EXPECT_EQ(v, want.softMax);
    }
    EXPECT_EQ(n.hasMax(), want.hasMax);
    if (want.hasMax && n.getMax(v)) {
      EXPECT_EQ(v, want.max);
    }
    EXPECT_FALSE(n.hasSoftMin());
  }
  // Never a surface material of its own.
  EXPECT_FALSE(userNode<Galvor::Displacement>("d")->getShader(scope).isValid());
}

TEST_F(DisplacementNodeTest, LimitsAtWork) {
  mel("createNode QELDisplacement -n d; setAttr d.subdivision -3; setAttr d.minHeight -1; setAttr d.maxHeight 1e8;"
      "setAttr d.creaseWeight 2500");
  // -3 and -1 are raised to the minimum of 0, and 1e8 is cut to 9999999, a whole number that a
  // float still holds exactly.
  EXPECT_EQ(plug("d.subdivision").asInt(), 0);
  EXPECT_FLOAT_EQ(plug("d.minHeight").asFloat(), 0.0f);
  EXPECT_FLOAT_EQ(plug("d.maxHeight").asFloat(), 9999999.0f);
  EXPECT_FLOAT_EQ(plug("d.creaseWeight").asFloat(), 2500.0f);  // past the slider
  // The soft maximum of 10 limits only the slider and there is no hard one, so 14 is kept.
  mel("setAttr d.subdivision 14");
  EXPECT_EQ(plug("d.subdivision").asInt(), 14);
}

TEST_F(DisplacementNodeTest, TheSettingsItGivesTheMeshes) {
  // The expected boundary is the enum value plus one: the default 0 is handed on as 1, and 1 as 2.
  struct Case {
    const char* setup;
    bool displaced;
    float minHeight, maxHeight, creaseWeight;
    int subdivision, boundary;
  };
  const Case cases[] = {
      // Nothing on the map: no displacement, whatever the settings say.
      {"setAttr d.maxHeight 5; setAttr d.subdivision 3", false, 0, 5, 6, 3, 1},
      // The map's own colour is never used; a constant network is none either.
      {"setAttr d.map 1 1 1", false, 0, 0, 6, 0, 1},
      {"connectAttr tex.outColor d.map", true, 0, 0, 6, 0, 1},
      {"connectAttr tex.outColor d.map; setAttr d.minHeight 0.5; setAttr d.maxHeight 2; setAttr d.subdivision 4;"
       "setAttr d.creaseWeight 3; setAttr d.boundary 1",
       true, 0.5f, 2, 3, 4, 2},
  };
  for (const Case& c : cases) {
    // Both nodes are made anew for each case and deleted at its end, so a case starts from the
    // defaults and the names d and tex are free again.
    mel(std::string("createNode QELDisplacement -n d; createNode checker -n tex; ") + c.setup);
    const Settings s = settingsOf("d");
    SCOPED_TRACE(c.setup);
    EXPECT_EQ(s.displaced, c.displaced);
    // The checker's translation: a blend of its colours by a checker texture.
    if (c.displaced) {
      EXPECT_EQ(rendererObject(s.map.getNode().getHandle()).kind, "MaterialNode");
    }
    EXPECT_FLOAT_EQ(s.minHeight, c.minHeight);
    EXPECT_FLOAT_EQ(s.maxHeight, c.maxHeight);
    EXPECT_FLOAT_EQ(s.creaseWeight, c.creaseWeight);
    EXPECT_EQ(s.subdivision, c.subdivision);
    EXPECT_EQ(s.boundary, c.boundary);
    mel("delete d tex");
  }
}

// The settings reach the mesh objects: through the standard material's
// displacement map while its switch is on, or from the shading group.
TEST_F(DisplacementNodeTest, MeshesTakeTheSettingsFromTheMaterialOrTheGroup) {
  // The plane is shaded by m through mSG, and d hangs on m's displacement map with the switch left
  // at its default, which is the state the first case needs.
  mel("polyPlane -sx 2 -sy 2 -n floor; createNode QELUberMaterial -n m;"
      "sets -renderable true -noSurfaceShader true -empty -name mSG; connectAttr m.outColor mSG.surfaceShader;"
      "sets -e -fe mSG floor; createNode QELDisplacement -n d; createNode testValue -n tex;"
      "setAttr tex.nodeType 18; connectAttr tex.outColor d.map; connectAttr d.outColor m.displacementMap;"
      "setAttr d.minHeight 0.5; setAttr d.maxHeight 2; setAttr d.subdivision 3; setAttr d.creaseWeight 2;"
      "setAttr d.boundary 1");
  // The scope is dropped before the context it belongs to is replaced; the new context then
  // translates the scene made above.
  scope.reset();
  context->cleanScene();
  context = std::make_unique<MarloxContext>();
  context->setCallbacksDisabled(true);
  ASSERT_TRUE(context->buildScene(false, false, false));
  ASSERT_TRUE(context->updateScene(true, [] { return false; }));
  auto* floor = dynamic_cast<MarloxMesh*>(context->findObjectByPath(path("floorShape")));
  ASSERT_NE(floor, nullptr);
  ASSERT_FALSE(floor->getElements().empty());
  // The handle is looked up again on each call, so nothing from before a refresh is kept.
  auto displacementOf = [&]() { return rendererObject(floor->getElements()[0].shape.getHandle()); };

  struct Case {
    const char* edit;
    bool displaced;
  };
  // The edits add up. The last case still has the group's connection from the one before, so the
  // missing map alone explains the lost displacement.
  const Case cases[] = {
      {"", false},                                                   // the material's switch is off
      {"setAttr m.displacementEnable 1", true},                      // the material's
      {"setAttr m.displacementEnable 0; connectAttr d.outColor mSG.displacementShader", true},  // the group's
      {"disconnectAttr tex.outColor d.map", false},                  // no map: none
  };
  for (const Case& c : cases) {
    if (*c.edit) mel(c.edit);
    floor->refresh();
    const qeltest::Object shape = displacementOf();
    SCOPED_TRACE(c.edit);
    auto link = shape.links.find("displacementMaterial");
    // A link recorded with a null handle counts as no displacement, just like a missing entry.
    const bool linked = link != shape.links.end() && link->second;
    EXPECT_EQ(linked, c.displaced);
    if (!linked) continue;
    EXPECT_EQ(rendererObject(link->second).type, QEL_MATERIAL_NODE_CHECKER_TEXTURE);
    // The two heights travel as one pair, minimum first.
    EXPECT_EQ(shape.params.at("displacementScale").f, (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(shape.params.at("subdivisionFactor").u, 3u);
    EXPECT_EQ(shape.params.at("subdivisionBoundaryInterop").u, 2u);
    EXPECT_EQ(shape.params.at("subdivisionCreaseWeight").f, std::vector<float>{2.0f});
  }
}
