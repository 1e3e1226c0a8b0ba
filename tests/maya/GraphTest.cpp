// The dependency graph: names, attributes, plugs, connections.
#include <maya/MDGContext.h>
#include <maya/MDGModifier.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MIntArray.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>
#include <maya/MTime.h>
#include <mayahost/Testing.h>

#include "HostFixture.h"

namespace {

// Makes a network node and returns it. The name is a request: if it is taken or has illegal
// characters the node gets another one. A failure is recorded without stopping the test.
MObject makeNode(const char* name) {
  MFnDependencyNode fn;
  MStatus s;
  MObject o = fn.create("network", name, &s);
  EXPECT_TRUE(s);
  return o;
}

// Creates a float attribute, adds it to the node and returns it, so that callers can build a plug
// from the node and attribute pair. def is also the value a plug reads until something is set or
// connected.
MObject addFloat(MObject node, const char* name, const char* shortName, double def) {
  MFnNumericAttribute n;
  MObject a = n.create(name, shortName, MFnNumericData::kFloat, def);
  EXPECT_TRUE(MFnDependencyNode(node).addAttribute(a));
  return a;
}

}  // namespace

using GraphTest = HostTest;

TEST_F(GraphTest, NamesAreUniqueAndFixed) {
  struct Case {
    const char* wanted;
    const char* got;
  } cases[] = {{"foo", "foo"}, {"foo", "foo1"}, {"foo", "foo2"}, {"foo1", "foo3"}, {"bar7", "bar7"},
               {"bar7", "bar8"}, {"1abc", "_1abc"}, {"a b-c", "a_b_c"}, {"item#", "item1"}};
  // The cases share one scene and build on each other, so their order matters. By the time foo1 is
  // asked for, foo, foo1 and foo2 exist, which makes foo3 the next free name.
  for (const auto& c : cases) {
    MFnDependencyNode fn(makeNode(c.wanted));
    EXPECT_EQ(fn.name(), c.got) << c.wanted;
  }
  MFnDependencyNode plain;
  // With no name given, the type name plus a number is used.
  plain.create("network");
  EXPECT_EQ(plain.name(), "network1");
  // Renaming to a taken name takes the next free one.
  MFnDependencyNode fn(makeNode("baz"));
  // foo and foo1 to foo3 are taken by the cases above, hence foo4.
  EXPECT_EQ(fn.setName("foo"), "foo4");
  EXPECT_NE(MFnDependencyNode(makeNode("u1")).uuid(), MFnDependencyNode(makeNode("u2")).uuid());
  MStatus s;
  MFnDependencyNode bad;
  EXPECT_TRUE(bad.create("noSuchType", &s).isNull());
  EXPECT_FALSE(s);
}

TEST_F(GraphTest, AttributeDefaultsLimitsAndFlags) {
  MObject node = makeNode("n");
  MFnNumericAttribute n;
  MObject a = n.create("gain", "g", MFnNumericData::kDouble, 0.5);
  // Hard limits clamp what a plug stores. The soft maximum does not: 5.0 set below ends as 2.0,
  // not 1.0.
  n.setMin(0.0);
  n.setMax(2.0);
  n.setSoftMax(1.0);
  n.setKeyable(true);
  n.setStorable(false);
  n.setNiceNameOverride("Overall Gain");
  ASSERT_TRUE(MFnDependencyNode(node).addAttribute(a));
  EXPECT_TRUE(n.isKeyable());
  EXPECT_FALSE(n.isStorable());
  EXPECT_EQ(n.niceName(), "Overall Gain");
  double v = 0;
  EXPECT_TRUE(n.getMax(v));
  EXPECT_EQ(v, 2.0);
  EXPECT_TRUE(n.hasSoftMax());
  EXPECT_FALSE(n.hasSoftMin());
  // Asking for a limit that was not set fails, so the caller must check the status before using v.
  EXPECT_FALSE(n.getSoftMin(v));

  MPlug p = MFnDependencyNode(node).findPlug("gain", true);
  EXPECT_DOUBLE_EQ(p.asDouble(), 0.5);
  p.setDouble(5.0);  // clamped to the hard maximum
  EXPECT_DOUBLE_EQ(p.asDouble(), 2.0);
  p.setDouble(-1.0);
  EXPECT_DOUBLE_EQ(p.asDouble(), 0.0);
  // A second attribute of the same name is refused.
  MObject again = n.create("gain", "g2", MFnNumericData::kDouble);
  // The short name g2 is free, so the clash of long names alone is enough for the refusal.
  EXPECT_FALSE(MFnDependencyNode(node).addAttribute(again));

  MFnNumericAttribute c;
  // Makes a compound of three floats whose children take the parent's names plus a letter: tint
  // gives tintR, tintG and tintB, and ti gives tir, tig and tib.
  MObject color = c.createColor("tint", "ti");
  c.setDefault(0.1f, 0.2f, 0.3f);
  MFnDependencyNode(node).addAttribute(color);
  MPlug tint = MFnDependencyNode(node).findPlug("tint", true);
  ASSERT_EQ(tint.numChildren(), 3u);
  EXPECT_EQ(tint.child(1).partialName(), "tig");  // the host's short names: r, g, b
  EXPECT_FLOAT_EQ(tint.child(2).asFloat(), 0.3f);
  // tintB is a plain float with no children, so child(0) yields a null plug.
  EXPECT_TRUE(MFnDependencyNode(node).findPlug("tintB", true).child(0).isNull());
  EXPECT_TRUE(tint.isCompound());
  EXPECT_TRUE(tint.child(0).isChild());
  EXPECT_EQ(tint.child(0).parent(), tint);

  MFnEnumAttribute e;
  MObject mode = e.create("mode", "md", 1);
  e.addField("off", 0);
  e.addField("on", 1);
  e.addField("auto", 5);
  // A field name can be used once, even with a free value such as 7, and "on" keeps its value 1.
  EXPECT_FALSE(e.addField("on", 7));
  EXPECT_EQ(e.fieldName(5), "auto");
  EXPECT_EQ(e.fieldIndex("on"), 1);
  short mx = 0;
  e.getMax(mx);
  // The maximum is the highest field value, 5, not the number of fields, 3.
  EXPECT_EQ(mx, 5);
  MFnDependencyNode(node).addAttribute(mode);
  // Found by its short name, and reading 1, the default passed to create.
  EXPECT_EQ(MFnDependencyNode(node).findPlug("md", true).asShort(), 1);

  MFnTypedAttribute t;
  MFnStringData sd;
  // A string default is handed over as a data object, which MFnStringData makes.
  MObject label = t.create("label", "lb", MFnData::kString, sd.create("hello"));
  MFnDependencyNode(node).addAttribute(label);
  MPlug lp = MFnDependencyNode(node).findPlug("label", true);
  EXPECT_EQ(lp.asString(), "hello");
  EXPECT_TRUE(lp.setString("bye"));
  EXPECT_EQ(lp.asString(), "bye");
  EXPECT_FALSE(lp.setDouble(1.0));  // not a number attribute
  MStatus st;
  // The returned number cannot show a failed read, so the status has to be asked for.
  lp.asDouble(&st);
  EXPECT_FALSE(st);
  EXPECT_EQ(MFnStringData(lp.asMObject()).string(), "bye");
}

TEST_F(GraphTest, ConnectionsCarryValues) {
  MObject a = makeNode("a"), b = makeNode("b");
  MObject outA = addFloat(a, "out", "o", 3.0);
  MObject inB = addFloat(b, "in", "i", 1.0);
  MPlug src(a, outA), dst(b, inB);
  MDGModifier mod;
  ASSERT_TRUE(mod.connect(src, dst));
  // connect just records the request; the plugs are joined when doIt runs.
  ASSERT_TRUE(mod.doIt());
  EXPECT_TRUE(dst.isConnected());
  EXPECT_TRUE(dst.isDestination());
  EXPECT_TRUE(src.isSource());
  EXPECT_EQ(dst.source(), src);
  // The destination's own value, 1.0, is hidden while the connection supplies 3.0.
  EXPECT_FLOAT_EQ(dst.asFloat(), 3.0f);
  src.setFloat(4.5f);
  EXPECT_FLOAT_EQ(dst.asFloat(), 4.5f);  // read through the connection
  MPlugArray plugs;
  // The two flags ask for connections where this plug is the destination and where it is the
  // source. Here it is the source, so b.in is found, and the opposite query below returns false.
  EXPECT_TRUE(src.connectedTo(plugs, false, true));
  ASSERT_EQ(plugs.length(), 1u);
  EXPECT_EQ(plugs[0].name(), "b.in");
  EXPECT_FALSE(src.connectedTo(plugs, true, false));

  // Deleting the source node breaks the connection; the stored value shows again.
  MDGModifier del;
  del.deleteNode(a);
  del.doIt();
  EXPECT_FALSE(dst.isConnected());
  EXPECT_FLOAT_EQ(dst.asFloat(), 1.0f);
}

TEST_F(GraphTest, CompoundConnectionFeedsChildren) {
  MObject a = makeNode("a"), b = makeNode("b");
  MFnNumericAttribute n;
  MObject ca = n.createColor("col", "c");
  MFnDependencyNode(a).addAttribute(ca);
  MObject cb = n.createColor("col", "c");
  MFnDependencyNode(b).addAttribute(cb);
  MPlug src(a, ca), dst(b, cb);
  src.child(0).setFloat(0.25f);
  src.child(2).setFloat(0.75f);
  MDGModifier mod;
  // One connection between the parents is enough; the children of dst read the matching child of
  // src, red from red and blue from blue.
  mod.connect(src, dst);
  mod.doIt();
  EXPECT_FLOAT_EQ(dst.child(0).asFloat(), 0.25f);
  EXPECT_FLOAT_EQ(dst.child(2).asFloat(), 0.75f);
  EXPECT_FALSE(dst.child(0).isConnected());  // the parent is connected, not the child
}

// The host's call shapes: a plug compares with its attribute, reads in a
// context, and a data handle sets a compound's children.
TEST_F(GraphTest, PlugsCompareWithAttributesReadInContextsAndHandlesSetCompounds) {
  MObject a = makeNode("a");
  MObject weight = addFloat(a, "weight", "w", 2.5);
  MObject other = addFloat(a, "other", "ot", 0.0);
  MFnNumericAttribute n;
  MObject col = n.createColor("col", "c");
  MFnDependencyNode(a).addAttribute(col);
  MPlug plug(a, weight);
  // Comparing a plug with an MObject tests its attribute, so plug-in code can ask which attribute
  // a plug stands for without going through names.
  EXPECT_TRUE(plug == weight);
  EXPECT_FALSE(plug != weight);
  EXPECT_TRUE(plug != other);
  // A default plug has no attribute and so equals none.
  EXPECT_FALSE(MPlug() == weight);

  float f = 0;
  EXPECT_TRUE(plug.getValue(f, MDGContext::fsNormal));
  EXPECT_FLOAT_EQ(f, 2.5f);
  // Frame 12 at film rate, 24 frames a second, is half a second, which makes this a timed context
  // and not the normal one.
  MDGContext later(MTime(12.0, MTime::kFilm));
  EXPECT_FALSE(later.isNormal());
  EXPECT_TRUE(MDGContext::fsNormal.isNormal());
  EXPECT_DOUBLE_EQ(later.getTime().as(MTime::kFilm), 12.0);
  double d = 0;
  EXPECT_TRUE(plug.getValue(d, later));
  // Nothing animates weight, so the value at another time is the same 2.5.
  EXPECT_DOUBLE_EQ(d, 2.5);
  MObject data;
  // A compound has no single number, so its value is fetched as a data object.
  EXPECT_TRUE(MPlug(a, col).getValue(data, later));
  EXPECT_FALSE(data.isNull());

  // The helper gives the test a data block for the node directly, without a plug-in's compute
  // having to run.
  MDataBlock block = mayahost::testing::dataBlock(a);
  MDataHandle h = block.outputValue(col);
  h.set3Float(0.25f, 0.5f, 0.75f);
  MPlug c(a, col);
  EXPECT_FLOAT_EQ(c.child(0).asFloat(), 0.25f);
  EXPECT_FLOAT_EQ(c.child(2).asFloat(), 0.75f);
  // The children are floats, so the doubles are converted on the way in, and a plug made earlier
  // sees the new values.
  h.set3Double(1.0, 2.0, 3.0);
  EXPECT_FLOAT_EQ(c.child(1).asFloat(), 2.0f);
}

TEST_F(GraphTest, ArrayElements) {
  MObject node = makeNode("n");
  MFnNumericAttribute n;
  MObject arr = n.create("values", "vals", MFnNumericData::kInt, 0);
  n.setArray(true);
  MFnDependencyNode(node).addAttribute(arr);
  MPlug p(node, arr);
  EXPECT_TRUE(p.isArray());
  // Elements come into being when they are written, so a fresh array has none.
  EXPECT_EQ(p.numElements(), 0u);
  p.elementByLogicalIndex(7).setInt(70);
  p.elementByLogicalIndex(2).setInt(20);
  EXPECT_EQ(p.numElements(), 2u);
  MIntArray idx;
  p.getExistingArrayAttributeIndices(idx);
  ASSERT_EQ(idx.length(), 2u);
  // Indices come back in ascending order, although 7 was written before 2.
  EXPECT_EQ(idx[0], 2);
  EXPECT_EQ(idx[1], 7);
  // Physical indices count existing elements: with 2 and 7 present, physical 1 is logical 7.
  MPlug e = p.elementByPhysicalIndex(1);
  EXPECT_TRUE(e.isElement());
  EXPECT_EQ(e.logicalIndex(), 7u);
  EXPECT_EQ(e.asInt(), 70);
  EXPECT_EQ(e.name(), "n.values[7]");
  EXPECT_EQ(e.array(), p);
  MStatus s;
  // Unlike a logical index, a physical one must name an existing element; 5 is past the two there
  // are.
  p.elementByPhysicalIndex(5, &s);
  EXPECT_FALSE(s);
  p.asInt(&s);  // an array plug has no single value
  EXPECT_FALSE(s);

  // Compound arrays name their elements' children through the element.
  MFnNumericAttribute x;
  MObject w = x.create("weight", "w", MFnNumericData::kFloat, 1.0);
  MFnMessageAttribute m;
  MObject src = m.create("source", "src");
  MFnCompoundAttribute c;
  MObject layers = c.create("layers", "ly");
  c.addChild(w);
  c.addChild(src);
  c.setArray(true);
  MFnDependencyNode(node).addAttribute(layers);
  MPlug l3 = MPlug(node, layers).elementByLogicalIndex(3);
  EXPECT_EQ(l3.child(0).name(), "n.layers[3].weight");
  // Element 3 was not written before, so its child reads the attribute's default, 1.0.
  EXPECT_FLOAT_EQ(l3.child(0).asFloat(), 1.0f);
  // findPlug accepts a path with an index and gives the same plug as stepping down by element and
  // child.
  MPlug parsed = MFnDependencyNode(node).findPlug("layers[3].weight", true);
  EXPECT_EQ(parsed, l3.child(0));
}

TEST_F(GraphTest, LookupsAndIteration) {
  makeNode("pa1");
  makeNode("pa2");
  makeNode("pb1");
  MSelectionList list;
  EXPECT_TRUE(list.add("pa*"));
  EXPECT_EQ(list.length(), 2u);
  // A pattern without a match fails and leaves the list alone, which is why pb1.message lands at
  // index 2 below.
  EXPECT_FALSE(list.add("nothing*"));
  EXPECT_TRUE(list.add("pb1.message"));
  MPlug plug;
  EXPECT_TRUE(list.getPlug(2, plug));
  // The first flag includes the node name and the last one asks for long attribute names.
  EXPECT_EQ(plug.partialName(true, false, false, false, false, true), "pb1.message");
  MObject first;
  list.getDependNode(0, first);
  EXPECT_EQ(MFnDependencyNode(first).name(), "pa1");

  int networks = 0;
  for (MItDependencyNodes it(MFn::kNetwork); !it.isDone(); it.next()) ++networks;
  // Exactly the three made here, so the scene's default nodes include no network node.
  EXPECT_EQ(networks, 3);
  int all = 0;
  for (MItDependencyNodes it; !it.isDone(); it.next()) ++all;
  EXPECT_GT(all, networks);  // the scene's default nodes too
}

TEST_F(GraphTest, DynamicAttributesCanBeRemoved) {
  MObject a = makeNode("a"), b = makeNode("b");
  MObject out = addFloat(a, "out", "o", 2.0);
  MObject in = addFloat(b, "in", "i", 0.0);
  MDGModifier mod;
  mod.connect(a, out, b, in);
  mod.doIt();
  MFnDependencyNode fb(b);
  EXPECT_TRUE(fb.hasAttribute("in"));
  EXPECT_EQ(fb.attributeClass(in), MFnDependencyNode::kLocalDynamicAttr);
  // message comes with the node type, whereas in was added to this one node; removeAttribute
  // accepts just the second sort.
  EXPECT_EQ(fb.attributeClass(MFnDependencyNode(b).attribute("message")), MFnDependencyNode::kNormalAttr);
  EXPECT_TRUE(fb.removeAttribute(in));
  EXPECT_FALSE(fb.hasAttribute("in"));
  // Removing a connected attribute takes its connection with it, so the source at the other end is
  // free again.
  EXPECT_FALSE(MPlug(a, out).isConnected());
  EXPECT_FALSE(fb.removeAttribute(MFnDependencyNode(b).attribute("message")));  // static
}
