// The value nodes (arithmetic, blend value, bump, normal map, checker, dot,
// gradient, noise, Fresnel, Fresnel-Schlick, lookup, passthrough, texture):
// their attribute tables, and the renderer graph each one gives through the
// translation scope, the blend value's folding of constants included.
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>

#include "NodesFixture.h"
#include "ValueGraph.h"
#include "context/ShadingNode.h"
#include "wrapper/Image.h"

namespace {

// The role fixes the flags TheAttributeTables expects. An Input is keyable and connectable, a
// Setting is writable but neither keyable nor connectable, and an Output is readable and
// connectable but neither writable nor storable.
enum class Role { Input, Setting, Output };
// Float3, Color and Point are all three floats to the host. Color alone must carry the
// used-as-colour flag, so Float3 and Point are checked alike.
enum class Type { Float, Float2, Float3, Color, Point, Enum, String };

// One expected row, filled by position. The members after role have defaults, so most rows stop
// there, but a row with enum fields has to spell out false, 0, 0 to reach them.
struct Attr {
  const char* name;
  const char* shortName;
  Type type;
  // A Float reads d[0] alone and a compound reads one entry per child, so three entries are enough
  // for the widest type here.
  float d[3];  // the default (an enum's value; a string's is empty)
  Role role;
  bool soft = false;
  // Compared only when soft is true. When it is false the test requires that the attribute has no
  // soft limits at all.
  double softMin = 0, softMax = 0;
  // The keys are the stored enum values, not positions in the menu. The map sorts them, so the
  // order in which a node lists its fields is not checked.
  std::map<short, std::string> fields = {};  // an enum's fields by value
};

// The rows must stand in the order in which the node adds its attributes, because the test matches
// them by position against the tail of the node's attribute list.
struct NodeTable {
  const char* type;
  std::vector<Attr> attributes;
};

// Shared by the nodes with a mapChannel. The value is not the renderer's lookup code: in the graph
// cases below channel 0 gives lookup 0 and channel 1 gives lookup 5.
const std::map<short, std::string> kChannels = {{0, "0"}, {1, "1"}};

// Built afresh on each call. The order of the nodes is free, that of the rows inside a node is
// not.
std::vector<NodeTable> tables() {
  // Bump and normal map must have identical attributes, so they share this list. Its filename row
  // is the one the test treats as legacy: still writable, but hidden and not saved.
  const std::vector<Attr> normalInput = {{"color", "c", Type::Color, {0, 0, 0}, Role::Input},
                                         {"filename", "src", Type::String, {0}, Role::Setting},
                                         {"strength", "str", Type::Float, {1}, Role::Input, true, 0, 1},
                                         {"out", "o", Type::Color, {0, 0, 0}, Role::Output}};
  return {
      {"QELArithmetic",
       {{"inputA", "a", Type::Point, {0, 0, 0}, Role::Input},
        {"inputB", "b", Type::Point, {0, 0, 0}, Role::Input},
        {"operation", "fn", Type::Enum, {0}, Role::Setting, false, 0, 0,
         {{0, "Add"}, {1, "Subtract"}, {2, "Multiply"}, {3, "Divide"}, {25, "Absolute"}, {13, "Magnitude"},
          {15, "Pow"}, {20, "Mix"}, {11, "Dot Product"}, {12, "Cross Product"}, {4, "Sin"}, {5, "Cos"}, {6, "Tan"},
          {17, "ArcSin"}, {16, "ArcCos"}, {18, "ArcTan"}, {7, "Select X"}, {8, "Select Y"}, {9, "Select Z"},
          {10, "Combine"}, {19, "Brightness"}}},
        {"out", "o", Type::Point, {0, 0, 0}, Role::Output}}},
      {"QELBlendValue",
       {{"inputA", "a", Type::Color, {0, 0, 0}, Role::Input},
        {"inputB", "b", Type::Color, {0, 0, 0}, Role::Input},
        {"weight", "w", Type::Float, {0.5f}, Role::Input, true, 0, 1},
        {"out", "o", Type::Color, {0, 0, 0}, Role::Output}}},
      {"QELBump", normalInput},
      {"QELNormal", normalInput},
      {"QELChecker",
       {{"uvCoord", "uv", Type::Float2, {0, 0}, Role::Input},
        {"out", "o", Type::Color, {0, 0, 0}, Role::Output},
        {"mapChannel", "mc", Type::Enum, {0}, Role::Setting, false, 0, 0, kChannels}}},
      {"QELDot",
       {{"uvCoord", "uv", Type::Float2, {0, 0}, Role::Input, true, 0.1, 100},
        {"uvScale", "uvs", Type::Float, {1}, Role::Input},
        {"out", "o", Type::Color, {0, 0, 0}, Role::Output},
        {"mapChannel", "mc", Type::Enum, {0}, Role::Setting, false, 0, 0, kChannels}}},
      {"QELGradient",
       {{"uvCoord", "uv", Type::Float2, {0, 0}, Role::Input},
        {"color0", "c0", Type::Color, {0, 0, 0}, Role::Input},
        {"color1", "c1", Type::Color, {1, 1, 1}, Role::Input},
        {"out", "o", Type::Color, {0, 0, 0}, Role::Output}}},
      {"QELNoise",
       {{"uvCoord", "uv", Type::Float2, {0, 0}, Role::Input},
        {"color", "c", Type::Color, {0.644f, 0.644f, 0.644f}, Role::Input},
        {"out", "o", Type::Color, {0, 0, 0}, Role::Output}}},
      {"QELFresnel",
       {{"ior", "ior", Type::Float, {1.5f}, Role::Input, true, 1, 5},
        {"normalMap", "nm", Type::Float3, {0, 0, 0}, Role::Input},
        {"inVec", "inVec", Type::Float3, {0, 0, 0}, Role::Input},
        {"out", "o", Type::Float, {0}, Role::Output}}},
      {"QELFresnelSchlick",
       {{"reflectance", "k", Type::Float, {0}, Role::Input, true, 0, 1},
        {"normalMap", "nm", Type::Float3, {0, 0, 0}, Role::Input},
        {"inVec", "inVec", Type::Float3, {0, 0, 0}, Role::Input},
        {"out", "o", Type::Float, {0}, Role::Output}}},
      {"QELLookup",
       {{"type", "t", Type::Enum, {0}, Role::Setting, false, 0, 0,
         {{0, "UV0"}, {5, "UV1"}, {3, "Incident"}, {1, "Normal"}, {2, "World XYZ"}}},
        {"out", "o", Type::Point, {0, 0, 0}, Role::Output}}},
      {"QELPassthrough",
       {{"color", "c", Type::Color, {0, 0, 0}, Role::Input}, {"out", "o", Type::Color, {0, 0, 0}, Role::Output}}},
      {"QELTexture",
       {{"uvCoord", "uv", Type::Float2, {0, 0}, Role::Input},
        {"uvFilterSize", "fs", Type::Float2, {0, 0}, Role::Input},
        {"out", "o", Type::Color, {0, 0, 0}, Role::Output},
        {"filename", "src", Type::String, {0}, Role::Setting},
        {"mapChannel", "mc", Type::Enum, {0}, Role::Setting, false, 0, 0, kChannels}}},
  };
}

// The default branch serves Float3, Color and Point. Enum and String never get here, since the
// test finishes with them before it asks for a numeric type.
MFnNumericData::Type numericTypeOf(Type t) {
  switch (t) {
    case Type::Float: return MFnNumericData::kFloat;
    case Type::Float2: return MFnNumericData::k2Float;
    default: return MFnNumericData::k3Float;
  }
}

}  // namespace

// Adds two ways of looking at a translation. valueOf turns the whole graph under a node into one
// text that a case can compare, and liveLookups shows what such a text cannot: renderer nodes that
// exist without being part of the graph.
class ValueNodesTest : public NodesTest {
 protected:
  // The value of the node through its own translation.
  std::string valueOf(const std::string& name) {
    auto* value = userNode<Galvor::ValueNode>(name);
    // A fatal assertion cannot be used in a function that returns a value, so a failed lookup is
    // noted here and an empty string returned, which equals none of the expected texts.
    EXPECT_NE(value, nullptr) << name;
    return value ? describeValue(value->getValue(scope)) : std::string();
  }
  // Counts the input lookups among all live material nodes, whichever graph they belong to. The
  // number means something only as a difference between two moments.
  static std::size_t liveLookups() {
    std::size_t n = 0;
    for (const qeltest::Object& o : qeltest::liveObjects("MaterialNode")) n += o.type == QEL_MATERIAL_NODE_INPUT_LOOKUP;
    return n;
  }
};

TEST_F(ValueNodesTest, TheAttributeTables) {
  for (const NodeTable& table : tables()) {
    SCOPED_TRACE(table.type);
    // The command answers with the name the host gave the node, which is used for every later
    // access and for the deletion.
    const std::string made = mel(std::string("createNode ") + table.type);
    MFnDependencyNode fn(node(made));
    std::vector<std::string> roots;
    for (unsigned int i = 0; i < fn.attributeCount(); ++i) {
      MFnAttribute a(fn.attribute(i));
      // The attribute count includes the children of compounds, such as the channels of a colour.
      // Keeping only those without a parent leaves one entry per table row.
      if (a.parent().isNull()) roots.push_back(a.name().asChar());
    }
    // The node's own attributes follow the host's, in the table's order.
    ASSERT_GE(roots.size(), table.attributes.size());
    // The assertion above keeps this unsigned subtraction from wrapping. With 40 root attributes
    // and 4 rows, first is 36 and the rows are matched with entries 36 to 39.
    const std::size_t first = roots.size() - table.attributes.size();
    for (std::size_t i = 0; i < table.attributes.size(); ++i) {
      const Attr& want = table.attributes[i];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(roots[first + i], want.name);
      // Found by name, because the host's index counts compound children too and would not agree
      // with the position in roots.
      const MObject attribute = fn.attribute(want.name);
      MFnAttribute a(attribute);
      EXPECT_EQ(a.shortName(), want.shortName);
      const bool input = want.role == Role::Input, output = want.role == Role::Output;
      // True for the filename of QELBump and QELNormal. Such an attribute must be hidden, uncached
      // and not storable, while the texture's filename is visible and saved.
      const bool legacy = want.type == Type::String && std::string(table.type) != "QELTexture";
      EXPECT_EQ(a.isKeyable(), input);
      EXPECT_EQ(a.isStorable(), !output && !legacy);
      // In Maya a readable attribute can be the source of a connection and a writable one its
      // destination, so these two checks fix the direction: inputs cannot feed other nodes and
      // outputs cannot be set.
      EXPECT_EQ(a.isReadable(), output);
      EXPECT_EQ(a.isWritable(), !output);
      EXPECT_EQ(a.isConnectable(), want.role != Role::Setting);
      const MPlug p(node(made), attribute);
      if (want.type == Type::String) {
        EXPECT_EQ(MFnTypedAttribute(attribute).attrType(), MFnData::kString);
        EXPECT_TRUE(a.isUsedAsFilename());
        EXPECT_EQ(a.isHidden(), legacy);
        EXPECT_EQ(a.isCached(), !legacy);
        EXPECT_EQ(p.asString(), "");
        // The numeric function set used further down fits neither strings nor enums, so both
        // branches end the iteration themselves.
        continue;
      }
      if (want.type == Type::Enum) {
        MFnEnumAttribute e(attribute);
        // Checks that each listed value has its label. A field the node has beyond the table would
        // not fail here.
        for (const auto& [value, name] : want.fields) EXPECT_EQ(e.fieldName(value), name.c_str()) << value;
        EXPECT_EQ(p.asShort(), static_cast<short>(want.d[0]));
        continue;
      }
      MFnNumericAttribute n(attribute);
      EXPECT_EQ(n.unitType(), numericTypeOf(want.type));
      EXPECT_EQ(a.isUsedAsColor(), want.type == Type::Color);
      // A single float has no children and is read directly. A compound is read child by child:
      // color1 of the gradient compares three children with 1, 1, 1, and uvCoord compares two with
      // 0, 0.
      const unsigned int children = p.numChildren();
      if (children == 0) {
        EXPECT_NEAR(p.asFloat(), want.d[0], 1e-6);
      } else {
        for (unsigned int c = 0; c < children; ++c) EXPECT_NEAR(p.child(c).asFloat(), want.d[c], 1e-6);
      }
      // Tested in both directions, so a soft limit that appears where the table has none fails as
      // well. On QELDot the range 0.1 to 100 belongs to uvCoord, and uvScale has none.
      EXPECT_EQ(n.hasSoftMin(), want.soft);
      EXPECT_EQ(n.hasSoftMax(), want.soft);
      double v = 0;
      // The getter returns a status, and v is compared only when it succeeded, so a value left
      // from an earlier read is not mistaken for a limit.
      if (want.soft && n.getSoftMin(v)) {
        EXPECT_EQ(v, want.softMin);
      }
      if (want.soft && n.getSoftMax(v)) {
        EXPECT_EQ(v, want.softMax);
      }
      // Soft limits only bound the host's slider. With no hard limit a script can still set a
      // blend weight of 2.
      EXPECT_FALSE(n.hasMin());
      EXPECT_FALSE(n.hasMax());
    }
    mel("delete " + made);
  }
}

// Sources in the cases below: "t" is a test value node whose value is a
// renderer node of the type in t.nodeType (14: an image texture); "p" a
// place2dTexture at its defaults, whose value is the bare UV lookup; "pair"
// a plusMinusAverage whose 2D output is the constant (0.25, 0.5).
TEST_F(ValueNodesTest, TheRendererGraphOfEachNode) {
  // The setup runs after the common sources exist and must create the node to be described. In the
  // expected text a node's inputs stand in alphabetical order and a constant has four components:
  // a float is repeated, as in (0.5 0.5 0.5 0.5), while a colour or UV is padded with 0, as in (1
  // 0 0 0).
  struct Case {
    std::string setup;
    std::string node;
    std::string expected;
  };
  // What an unconnected uvCoord on channel 0 gives, and also what the place2dTexture "p" gives, so
  // those two situations cannot be told apart by the text.
  const std::string lookup0 = "INPUT_LOOKUP(value=0)";
  const std::string texture = "IMAGE_TEXTURE()";
  // A folded blend is A * (1 - weight) + B * weight: A (1 0 0), B (0 0 1) and weight 0.25 give
  // (0.75 0 0.25). A connection from one channel of a colour becomes an arithmetic node that
  // selects it, op 7 for outColorR and op 8 for outColorG. The checker's shift is added to all
  // four components, so (0.25 0.5 0 0) becomes (128.25 128.5 128 128).
  const Case cases[] = {
      // Arithmetic: the operation's code, never its place in the list, and
      // no folding of constants.
      {"createNode QELArithmetic -n n; setAttr n.inputA 1 2 3; setAttr n.inputB 4 5 6", "n",
       "ARITHMETIC(color0=(1 2 3 0), color1=(4 5 6 0), op=0)"},
      {"createNode QELArithmetic -n n; setAttr n.operation 20", "n", "ARITHMETIC(color0=(0 0 0 0), color1=(0 0 0 0), op=20)"},
      {"createNode QELArithmetic -n n; setAttr n.operation 25; connectAttr t.outColor n.inputB", "n",
       "ARITHMETIC(color0=(0 0 0 0), color1=IMAGE_TEXTURE(), op=25)"},
      {"createNode QELArithmetic -n n; setAttr n.operation 19", "n", "ARITHMETIC(color0=(0 0 0 0), color1=(0 0 0 0), op=19)"},
      // Blend value: constants fold, a weight at either end passes one side.
      {"createNode QELBlendValue -n n; setAttr n.inputA 0.2 0.4 0.6; setAttr n.weight 0", "n", "(0.2 0.4 0.6 0)"},
      {"createNode QELBlendValue -n n; setAttr n.inputB 0.1 0.2 0.3; setAttr n.weight 1", "n", "(0.1 0.2 0.3 0)"},
      {"createNode QELBlendValue -n n; setAttr n.inputA 1 0 0; setAttr n.inputB 0 0 1; setAttr n.weight 0.25", "n",
       "(0.75 0 0.25 0)"},
      {"createNode QELBlendValue -n n; setAttr n.inputA 1 0 0; connectAttr t.outColor n.inputB", "n",
       "BLEND_VALUE(color0=(1 0 0 0), color1=IMAGE_TEXTURE(), weight=(0.5 0.5 0.5 0.5))"},
      {"createNode QELBlendValue -n n; connectAttr t.outColorR n.weight", "n",
       "BLEND_VALUE(color0=(0 0 0 0), color1=(0 0 0 0), weight=ARITHMETIC(color0=IMAGE_TEXTURE(), op=7))"},
      // Bump and normal map: only a node on the colour makes one; strength 1
      // is the renderer's default and is not sent.
      {"createNode QELBump -n n", "n", "null"},
      {"createNode QELNormal -n n; setAttr n.color 1 1 1", "n", "null"},
      {"createNode QELNormal -n n; connectAttr t.outColor n.color", "n", "NORMAL_MAP(color=IMAGE_TEXTURE())"},
      {"createNode QELBump -n n; connectAttr t.outColor n.color; setAttr n.strength 0.5", "n",
       "BUMP_MAP(bumpscale=(0.5 0.5 0.5 0.5), color=IMAGE_TEXTURE())"},
      {"createNode QELBump -n n; connectAttr t.outColor n.color; connectAttr t.outColorG n.strength", "n",
       "BUMP_MAP(bumpscale=ARITHMETIC(color0=IMAGE_TEXTURE(), op=8), color=IMAGE_TEXTURE())"},
      // A colour whose source is a constant bends nothing: no colour input.
      {"createNode QELBump -n n; createNode QELBlendValue -n k; setAttr k.weight 0; connectAttr k.out n.color", "n",
       "BUMP_MAP()"},
      // Checker: the UV set of the channel, shifted by 128; a constant folds.
      {"createNode QELChecker -n n", "n",
       "CHECKER_TEXTURE(uv=ARITHMETIC(color0=INPUT_LOOKUP(value=0), color1=(128 128 128 128), op=0))"},
      {"createNode QELChecker -n n; setAttr n.mapChannel 1", "n",
       "CHECKER_TEXTURE(uv=ARITHMETIC(color0=INPUT_LOOKUP(value=5), color1=(128 128 128 128), op=0))"},
      {"createNode QELChecker -n n; connectAttr pair.output2D n.uvCoord", "n",
       "CHECKER_TEXTURE(uv=(128.25 128.5 128 128))"},
      // Dot: the UV set of the channel, unshifted; a scale only when not 1.
      {"createNode QELDot -n n", "n", "DOT_TEXTURE(uv=" + lookup0 + ")"},
      {"createNode QELDot -n n; setAttr n.uvScale 4; setAttr n.mapChannel 1", "n",
       "DOT_TEXTURE(uv=INPUT_LOOKUP(value=5), uv_scale=(4 4 4 4))"},
      {"createNode QELDot -n n; connectAttr p.outUV n.uvCoord", "n", "DOT_TEXTURE(uv=" + lookup0 + ")"},
      // Gradient and noise: no "uv" unless something feeds it.
      {"createNode QELGradient -n n", "n", "GRADIENT_TEXTURE(color0=(0 0 0 0), color1=(1 1 1 0))"},
      {"createNode QELGradient -n n; connectAttr p.outUV n.uvCoord; setAttr n.color0 0.5 0 0", "n",
       "GRADIENT_TEXTURE(color0=(0.5 0 0 0), color1=(1 1 1 0), uv=" + lookup0 + ")"},
      {"createNode QELNoise -n n", "n", "NOISE2D_TEXTURE(color=(0.644 0.644 0.644 0))"},
      {"createNode QELNoise -n n; connectAttr pair.output2D n.uvCoord", "n",
       "NOISE2D_TEXTURE(color=(0.644 0.644 0.644 0), uv=(0.25 0.5 0 0))"},
      // Fresnel: the normal and incident vector only when connected.
      {"createNode QELFresnel -n n; setAttr n.normalMap 0 0 1; setAttr n.inVec 1 0 0", "n",
       "FRESNEL(ior=(1.5 1.5 1.5 1.5))"},
      {"createNode QELFresnel -n n; connectAttr t.outColorR n.ior; connectAttr t.outColor n.inVec", "n",
       "FRESNEL(invec=IMAGE_TEXTURE(), ior=ARITHMETIC(color0=IMAGE_TEXTURE(), op=7))"},
      {"createNode QELFresnelSchlick -n n", "n", "FRESNEL_SCHLICK(reflectance=(0 0 0 0))"},
      {"createNode QELFresnelSchlick -n n; setAttr n.reflectance 0.04; connectAttr t.outColor n.normalMap", "n",
       "FRESNEL_SCHLICK(normal=IMAGE_TEXTURE(), reflectance=(0.04 0.04 0.04 0.04))"},
      // Lookup: the field's value is the renderer's code.
      {"createNode QELLookup -n n", "n", "INPUT_LOOKUP(value=0)"},
      {"createNode QELLookup -n n; setAttr n.type 5", "n", "INPUT_LOOKUP(value=5)"},
      {"createNode QELLookup -n n; setAttr n.type 3", "n", "INPUT_LOOKUP(value=3)"},
      {"createNode QELLookup -n n; setAttr n.type 1", "n", "INPUT_LOOKUP(value=1)"},
      {"createNode QELLookup -n n; setAttr n.type 2", "n", "INPUT_LOOKUP(value=2)"},
      // Passthrough.
      {"createNode QELPassthrough -n n; setAttr n.color 0.1 0.2 0.3", "n", "PASSTHROUGH(color=(0.1 0.2 0.3 0))"},
      {"createNode QELPassthrough -n n; connectAttr t.outColor n.color", "n", "PASSTHROUGH(color=IMAGE_TEXTURE())"},
      // Texture: nothing without a file name.
      {"createNode QELTexture -n n", "n", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    // The sources come first because the setups connect to them by name. Operation 1 of
    // plusMinusAverage is a sum, and with a single entry the sum is that entry, (0.25, 0.5).
    mel("createNode testValue -n t; setAttr t.nodeType 14; createNode place2dTexture -n p;"
        "createNode plusMinusAverage -n pair; setAttr pair.operation 1; setAttr pair.input2D[0] 0.25 0.5;");
    mel(c.setup);
    EXPECT_EQ(valueOf(c.node), c.expected);
    // The names are fixed, so they must be free again before the next case creates its own nodes.
    // Only one setup makes k, and deleting a name that does not exist is an error in MEL, hence
    // the test for it.
    mel("delete n t p pair; if (`objExists k`) delete k;");
  }
}

TEST_F(ValueNodesTest, TheTextureSamplesItsFileOnTheUVSetOfItsChannel) {
  // A file that cannot be read samples the scope's fallback image.
  const std::string missing = scratchFile("missing.ppm");
  // The file is never written, so the node has a name but no readable image. That must still give
  // a texture, unlike an empty name, which gives null.
  mel("createNode QELTexture -n n; setAttr n.filename -type \"string\" \"" + missing + "\"");
  mxo::Value value = userNode<Galvor::ValueNode>("n")->getValue(scope);
  ASSERT_FALSE(value.isNull());
  EXPECT_EQ(describeValue(value), "IMAGE_TEXTURE(data=image, uv=INPUT_LOOKUP(value=0))");
  // Follows the value to its renderer node and from there to the object on the "data" input. The
  // at() throws when there is no such input, so a texture without an image fails the test instead
  // of comparing a default object.
  auto imageOf = [](const mxo::Value& v) {
    return rendererObject(rendererObject(v.getNode().getHandle()).inputs.at("data").handle);
  };
  // Three floats, so the fallback is a single RGB pixel.
  EXPECT_EQ(imageOf(value).pixels, (std::vector<float>{0.5f, 0.5f, 1.0f}));

  // Two nodes naming the same file share its image.
  const std::string file = scratchFile("two.ppm");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a node reads it.
  std::ofstream(file) << "P3\n2 1\n255\n255 0 0 0 0 255\n";
  mel("setAttr n.filename -type \"string\" \"" + file + "\"; createNode QELTexture -n m;"
      "setAttr m.filename -type \"string\" \"" + file + "\"");
  // Translated again, since the value held so far still refers to the fallback image.
  value = userNode<Galvor::ValueNode>("n")->getValue(scope);
  const mxo::Value other = userNode<Galvor::ValueNode>("m")->getValue(scope);
  EXPECT_EQ(imageOf(value).width, 2u);
  // Equal handles show one shared image object; equal pixels alone would also be true of two
  // copies.
  EXPECT_EQ(imageOf(value).handle, imageOf(other).handle);

  // Nothing is connected to uvCoord yet, so the channel alone decides the lookup: 1 gives code 5.
  mel("setAttr n.mapChannel 1");
  EXPECT_EQ(valueOf("n"), "IMAGE_TEXTURE(data=image, uv=INPUT_LOOKUP(value=5))");
  // A connected UV is used as it is and no lookup of the channel is made;
  // the filter size is not translated.
  mel("createNode plusMinusAverage -n pair; setAttr pair.operation 1; setAttr pair.input2D[0] 0.25 0.5;"
      "connectAttr pair.output2D n.uvCoord; setAttr n.uvFilterSize 3 3");
  // Taken after the connection and just before the translation. A lookup left behind beside the
  // graph would not show in the described text, only in this count.
  const std::size_t lookups = liveLookups();
  EXPECT_EQ(valueOf("n"), "IMAGE_TEXTURE(data=image, uv=(0.25 0.5 0 0))");
  EXPECT_EQ(liveLookups(), lookups);
}
