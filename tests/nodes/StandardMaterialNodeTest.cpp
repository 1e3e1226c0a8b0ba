// The standard material node: its 54 attributes as one table (names, types,
// defaults, limits, flags, order, what they affect), its preview colour, the
// limits at work, construction and the version stamp of saving.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <maya/MDGMessage.h>
#include <maya/MFileIO.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>
#include <mayahost/Session.h>
#include <mayahost/Testing.h>

#include "NodesFixture.h"
#include "nodes/MarloxStandardMaterial.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

// T picks the numeric type, the child suffixes and whether the attribute counts as a colour. Color
// and Point are both three floats.
enum class T { Bool, Int, Float, Color, Point };
enum class R { None, Hard, Soft };
// The kind decides the seven flags through flagsOf, and whether an edit has to reach the outputs.
enum class K { Version, Output, Setting, Input, Legacy };

struct Attr {
  const char* name;
  const char* shortName;
  T type;
  // Scalars give one number and the rest become zero; only the first is compared for them.
  float d[3];
  R range;
  // Both stay 0 where there is no range, which matches the untouched values the test starts from.
  double low, high;
  K kind;
};

// The order of the rows is part of what is tested: row i is compared with the i-th of the node's
// last attributes, so a new attribute needs its row at the same position as in the node.
const Attr kAttributes[] = {
    {"materialVersion", "mtlver", T::Int, {1}, R::None, 0, 0, K::Version},
    {"outColor", "oc", T::Color, {0, 0, 0}, R::None, 0, 0, K::Output},
    {"outTransparency", "ot", T::Color, {0, 0, 0}, R::None, 0, 0, K::Output},
    {"diffuse", "dif", T::Bool, {1}, R::None, 0, 0, K::Setting},
    {"diffuseColor", "dc", T::Color, {0.644f, 0.644f, 0.644f}, R::None, 0, 0, K::Input},
    {"diffuseWeight", "dw", T::Float, {1}, R::Hard, 0, 1, K::Input},
    {"diffuseRoughness", "dr", T::Float, {1}, R::Soft, 0, 1, K::Input},
    {"reflections", "gr", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"reflectColor", "grc", T::Color, {1, 1, 1}, R::None, 0, 0, K::Input},
    {"reflectWeight", "rw", T::Float, {1}, R::Hard, 0, 1, K::Input},
    {"reflectRoughness", "rr", T::Float, {0.5f}, R::Soft, 0, 1, K::Input},
    {"reflectAnisotropy", "ra", T::Float, {0}, R::Soft, -1, 1, K::Input},
    {"reflectAnisotropyRotation", "rar", T::Float, {0}, R::Soft, 0, 1, K::Setting},
    {"reflectMetalMaterial", "rm", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"reflectMetalness", "rmet", T::Float, {1}, R::Soft, 0, 1, K::Input},
    {"reflectIOR", "grior", T::Float, {1.5f}, R::Soft, 0, 2, K::Setting},
    {"reflectRoughnessX", "grrx", T::Float, {0.1f}, R::Soft, 0, 1, K::Legacy},
    {"clearCoat", "cc", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"coatColor", "ccc", T::Color, {1, 1, 1}, R::None, 0, 0, K::Input},
    {"coatIOR", "ccior", T::Float, {1.5f}, R::Soft, 0.1, 2, K::Setting},
    {"coatWeight", "ccw", T::Float, {1}, R::Hard, 0, 1, K::Input},
    {"coatRoughness", "ccr", T::Float, {0.5f}, R::Soft, 0, 1, K::Input},
    {"coatMetalMaterial", "ccm", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"coatMetalness", "ccmet", T::Float, {1}, R::Soft, 0, 1, K::Input},
    {"refraction", "ref", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"refractColor", "refc", T::Color, {1, 1, 1}, R::None, 0, 0, K::Input},
    {"refractWeight", "refl", T::Float, {1}, R::Hard, 0, 1, K::Input},
    {"refractRoughness", "refr", T::Float, {0.5f}, R::Soft, 0, 1, K::Input},
    {"refractIOR", "refior", T::Float, {1.5f}, R::Soft, 0, 2, K::Setting},
    {"refractLinkToReflect", "reflink", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"refractThinSurface", "refth", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"emissive", "em", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"emissiveColor", "emc", T::Color, {1, 1, 1}, R::None, 0, 0, K::Input},
    {"emissiveWeight", "emw", T::Float, {1}, R::Soft, 0, 1, K::Input},
    {"emissiveDoubleSided", "emds", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"transparencyLevel", "trl", T::Float, {0}, R::Soft, 0, 1, K::Input},
    {"displacementMap", "disp", T::Color, {0, 0, 0}, R::None, 0, 0, K::Input},
    {"normalMap", "nm", T::Color, {1, 1, 1}, R::None, 0, 0, K::Input},
    {"normalMapEnable", "enm", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"transparencyEnable", "et", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"displacementEnable", "en", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"sssEnable", "enss", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"sssUseDiffuseColor", "sssdif", T::Bool, {0}, R::None, 0, 0, K::Setting},
    {"sssColor", "sssc", T::Color, {1, 1, 1}, R::None, 0, 0, K::Input},
    {"sssWeight", "sssw", T::Float, {1}, R::Hard, 0, 1, K::Input},
    {"volumeScatter", "vs", T::Color, {1, 1, 1}, R::None, 0, 0, K::Input},
    {"volumeTransmission", "vt", T::Color, {1, 1, 1}, R::None, 0, 0, K::Input},
    {"volumeDensity", "vd", T::Float, {1}, R::Soft, 0, 10, K::Input},
    {"scatteringDirection", "vsd", T::Float, {0}, R::Soft, -1, 1, K::Input},
    {"multipleScattering", "vms", T::Bool, {1}, R::None, 0, 0, K::Setting},
    {"diffuseNormal", "nmap", T::Point, {0, 0, 0}, R::None, 0, 0, K::Legacy},
    {"reflectNormal", "grnmap", T::Point, {0, 0, 0}, R::None, 0, 0, K::Legacy},
    {"coatNormal", "ccnmap", T::Point, {0, 0, 0}, R::None, 0, 0, K::Legacy},
    {"refNormal", "refnmap", T::Point, {0, 0, 0}, R::None, 0, 0, K::Legacy},
};

// The rows of flagsOf are filled by position, so the order of these members must not change
// without them.
struct Flags {
  bool keyable, storable, readable, writable, connectable, hidden, cached;
};

// Settings take no connections, while inputs are keyable and connectable. Legacy attributes stay
// writable and connectable but are hidden and not stored, so a value set on one does not reach a
// saved file.
Flags flagsOf(K kind) {
  switch (kind) {
    case K::Version: return {false, true, true, true, true, true, false};
    case K::Output: return {false, false, true, false, true, false, true};
    case K::Setting: return {false, true, false, true, false, false, true};
    case K::Input: return {true, true, false, true, true, false, true};
    case K::Legacy: return {true, false, false, true, true, true, false};
  }
  return {};
}

MFnNumericData::Type numericTypeOf(T type) {
  switch (type) {
    case T::Bool: return MFnNumericData::kBoolean;
    case T::Int: return MFnNumericData::kInt;
    case T::Float: return MFnNumericData::kFloat;
    // Color and Point share this type; isUsedAsColor tells them apart in the test.
    default: return MFnNumericData::k3Float;
  }
}

// Plugs dirtied by an edit, by partial name.
std::vector<std::string> dirtied;
// The last argument asks for long names, so the entries can be compared with "outColor" rather
// than "oc". The list sits at namespace scope because the callback is a plain function.
void recordDirty(MObject&, MPlug& plug, void*) { dirtied.push_back(plug.partialName(false, false, false, false, false, true).asChar()); }

}  // namespace

class StandardMaterialNodeTest : public NodesTest {};

TEST_F(StandardMaterialNodeTest, TheFiftyFourAttributes) {
  mel("createNode QELUberMaterial -n m");
  MFnDependencyNode fn(node("m"));
  // The cast to the plug-in's class shows that the type name creates this class, not merely some
  // node.
  ASSERT_TRUE(userNode<Galvor::StandardMaterial>("m"));

  // The node's own attributes, after the host's, in the table's order.
  std::vector<std::string> roots;
  for (unsigned int i = 0; i < fn.attributeCount(); ++i) {
    MFnAttribute a(fn.attribute(i));
    // Children such as outColorR have a parent and are skipped, so a compound counts as one root.
    if (a.parent().isNull()) roots.push_back(a.name().asChar());
  }
  // Must hold before the subtraction below, which would wrap around for an unsigned size.
  ASSERT_GE(roots.size(), std::size(kAttributes));
  // The host's inherited attributes come first, so the node's own are the last ones. With 60 roots
  // and 54 rows, checking would start at index 6.
  const std::size_t first = roots.size() - std::size(kAttributes);

  MObject self = node("m");
  // One callback serves the whole loop; it appends to the shared list, which is emptied before
  // each edit.
  MCallbackId dirty = MNodeMessage::addNodeDirtyPlugCallback(self, &recordDirty);
  for (std::size_t i = 0; i < std::size(kAttributes); ++i) {
    const Attr& want = kAttributes[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(roots[first + i], want.name);
    MStatus status;
    MObject attribute = fn.attribute(want.name, &status);
    ASSERT_TRUE(status);
    // Attaching the function set fails for an attribute that is not numeric, so the type checks
    // below have something valid to read.
    MFnNumericAttribute a(attribute, &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(a.shortName(), want.shortName);
    EXPECT_EQ(a.unitType(), numericTypeOf(want.type));
    EXPECT_EQ(a.isUsedAsColor(), want.type == T::Color);

    const Flags f = flagsOf(want.kind);
    EXPECT_EQ(a.isKeyable(), f.keyable);
    EXPECT_EQ(a.isStorable(), f.storable);
    EXPECT_EQ(a.isReadable(), f.readable);
    EXPECT_EQ(a.isWritable(), f.writable);
    EXPECT_EQ(a.isConnectable(), f.connectable);
    EXPECT_EQ(a.isHidden(), f.hidden);
    EXPECT_EQ(a.isCached(), f.cached);

    MPlug p(self, attribute);
    if (want.type == T::Color || want.type == T::Point) {
      ASSERT_EQ(p.numChildren(), 3u);
      const char* suffixes = want.type == T::Color ? "RGB" : "XYZ";
      const char* shortSuffixes = want.type == T::Color ? "rgb" : "xyz";
      for (unsigned int c = 0; c < 3; ++c) {
        MFnAttribute child(p.child(c).attribute());
        // Long names take a capital suffix and short ones a small one: diffuseColor gives
        // diffuseColorR and dcr, diffuseNormal gives diffuseNormalX and nmapx.
        EXPECT_EQ(child.name(), MString(want.name) + std::string(1, suffixes[c]).c_str());
        EXPECT_EQ(child.shortName(), MString(want.shortName) + std::string(1, shortSuffixes[c]).c_str());
      }
      // No row has -1 as a default, so a call that writes nothing cannot pass by chance.
      float d[3] = {-1, -1, -1};
      EXPECT_TRUE(a.getDefault(d[0], d[1], d[2]));
      // The tolerance absorbs rounding of floats such as 0.644.
      for (unsigned int c = 0; c < 3; ++c) EXPECT_NEAR(d[c], want.d[c], 1e-6);
    } else {
      double d = -1;
      EXPECT_TRUE(a.getDefault(d));
      EXPECT_NEAR(d, want.d[0], 1e-6);
    }
    double low = 0, high = 0;
    // Compared in both directions: a hard range must be absent where the table has a soft one or
    // none, and the next line does the same for soft ranges.
    EXPECT_EQ(a.hasMin() && a.hasMax(), want.range == R::Hard);
    EXPECT_EQ(a.hasSoftMin() && a.hasSoftMax(), want.range == R::Soft);
    if (want.range == R::Hard) {
      a.getMin(low);
      a.getMax(high);
    } else if (want.range == R::Soft) {
      a.getSoftMin(low);
      a.getSoftMax(high);
    }
    EXPECT_DOUBLE_EQ(low, want.low);
    EXPECT_DOUBLE_EQ(high, want.high);

    // Every attribute but the version and the outputs dirties both outputs.
    dirtied.clear();
    // A compound is edited through its first child, and the outputs must be dirtied by that too.
    MPlug edit = p.numChildren() > 0 ? p.child(0) : p;
    // The new value has to differ from the old one: a weight of 1 goes to 0, and an anisotropy of
    // 0 goes to 0.5.
    edit.setFloat(edit.asFloat() == 0.0f ? 0.5f : 0.0f);
    const bool affects = want.kind != K::Version && want.kind != K::Output;
    auto reached = [](const char* name) { return std::find(dirtied.begin(), dirtied.end(), name) != dirtied.end(); };
    // Checks both directions, so a missing dependency fails and so does one from the version or
    // from an output.
    EXPECT_EQ(reached("outColor"), affects);
    EXPECT_EQ(reached("outTransparency"), affects);
  }
  MMessage::removeCallback(dirty);
}

TEST_F(StandardMaterialNodeTest, ANewNodeHasDiffuseOnAndEveryOtherLayerOff) {
  mel("createNode QELUberMaterial -n m");
  EXPECT_TRUE(plug("m.diffuse").asBool());
  for (const char* layer : {"reflections", "clearCoat", "refraction", "emissive", "sssEnable", "transparencyEnable",
                            "normalMapEnable", "displacementEnable"})
    EXPECT_FALSE(plug(std::string("m.") + layer).asBool()) << layer;
  EXPECT_TRUE(plug("m.multipleScattering").asBool());
  // A new node starts at version 1; the current number is written when the scene is saved, as the
  // last test shows.
  EXPECT_EQ(plug("m.materialVersion").asInt(), 1);
  EXPECT_TRUE(userNode<Galvor::StandardMaterial>("m")->isMPSafe());
}

// With transparency enabled at level 0.3 the outputs still read the plain diffuse colour and a
// transparency of 1, so the transparency level does not enter the preview.
TEST_F(StandardMaterialNodeTest, ThePreviewColourIsTheDiffuseColourOverWhiteTransparency) {
  mel("createNode QELUberMaterial -n m; setAttr m.diffuseColor 0.25 0.5 0.75; setAttr m.transparencyEnable 1;"
      "setAttr m.transparencyLevel 0.3");
  // Asking for the red child computes the whole colour.
  EXPECT_FLOAT_EQ(plug("m.outColorR").asFloat(), 0.25f);
  EXPECT_FLOAT_EQ(plug("m.outColorG").asFloat(), 0.5f);
  EXPECT_FLOAT_EQ(plug("m.outColorB").asFloat(), 0.75f);
  for (const char* c : {"m.outTransparencyR", "m.outTransparencyG", "m.outTransparencyB"})
    EXPECT_FLOAT_EQ(plug(c).asFloat(), 1.0f) << c;
  // Through a connection, as a swatch or the viewport reads it.
  mel("createNode QELUberMaterial -n red; setAttr red.diffuseColor 1 0 0; connectAttr red.outColor m.diffuseColor");
  EXPECT_FLOAT_EQ(plug("m.outColorR").asFloat(), 1.0f);
  EXPECT_FLOAT_EQ(plug("m.outColorG").asFloat(), 0.0f);

  auto* material = userNode<Galvor::StandardMaterial>("m");
  MDataBlock block = mayahost::testing::dataBlock(node("m"));
  // compute() is called directly here. It must decline a plug that is not one of its outputs, yet
  // accept a single child of an output.
  EXPECT_EQ(material->compute(plug("m.diffuseWeight"), block), MS::kUnknownParameter);
  EXPECT_EQ(material->compute(plug("m.outColorG"), block), MS::kSuccess);
}

// The values lie outside the table's ranges on purpose. Hard 0 to 1 turns 1.5 into 1 and -2 into
// 0, while soft limits leave 3 above 1 and 2.5 above 2 as they were set.
TEST_F(StandardMaterialNodeTest, HardLimitsClampAndSoftOnesDoNot) {
  mel("createNode QELUberMaterial -n m; setAttr m.diffuseWeight 1.5; setAttr m.emissiveWeight 3;"
      "setAttr m.sssWeight -2; setAttr m.reflectIOR 2.5");
  EXPECT_FLOAT_EQ(plug("m.diffuseWeight").asFloat(), 1.0f);
  EXPECT_FLOAT_EQ(plug("m.emissiveWeight").asFloat(), 3.0f);
  EXPECT_FLOAT_EQ(plug("m.sssWeight").asFloat(), 0.0f);
  EXPECT_FLOAT_EQ(plug("m.reflectIOR").asFloat(), 2.5f);
}

TEST_F(StandardMaterialNodeTest, OnlyANodeMadeWhileAFileIsReadListensForTheEndOfTheRead) {
  // Taken as a baseline because the session may hold callbacks of its own; the checks below
  // compare differences from it.
  const std::size_t before = session().callbackCount();
  mel("createNode QELUberMaterial -n made");
  EXPECT_EQ(session().callbackCount(), before);
  // Makes the host report that a file is being read without reading one. It is switched off again
  // right after the node is made, so the flag covers that one creation.
  mayahost::testing::setReadingFile(true);
  mel("createNode QELUberMaterial -n asIfRead");
  mayahost::testing::setReadingFile(false);
  EXPECT_EQ(session().callbackCount(), before + 2);  // after open, after import
  mel("delete asIfRead");
  // Deleting the node must take both callbacks with it, or they would outlive the object they were
  // registered for.
  EXPECT_EQ(session().callbackCount(), before);
}

TEST_F(StandardMaterialNodeTest, SavingStampsTheCurrentVersionAndReadingItBackUpgradesNothing) {
  // The two roughness values differ, so the later checks can tell the stored one from the legacy
  // one.
  mel("createNode QELUberMaterial -n m; setAttr m.reflectRoughnessX 0.3; setAttr m.reflectRoughness 0.7");
  const std::string path = scratchFile("saved.ma");
  mel("file -rename \"" + path + "\"; file -s");
  // Saving changes the live node too, not just the text in the file: its version goes from 1 to 2.
  EXPECT_EQ(plug("m.materialVersion").asInt(), 2);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // The file uses short attribute names, hence mtlver here and grrx below.
  EXPECT_NE(text.str().find("setAttr \".mtlver\" 2;"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find(".grrx"), std::string::npos) << text.str();  // not stored

  // Empties the log so the count at the end covers the read alone.
  session().clearLog();
  mel("file -f -o \"" + path + "\"");
  EXPECT_EQ(plug("m.materialVersion").asInt(), 2);
  // The node is a new one built from the file, so 0.7 shows that the value was stored and that
  // reading did not replace it.
  EXPECT_FLOAT_EQ(plug("m.reflectRoughness").asFloat(), 0.7f);
  EXPECT_EQ(linesWith("UpgradeMaterial"), 0u);
}
