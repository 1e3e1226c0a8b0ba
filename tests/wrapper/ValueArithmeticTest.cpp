// Value arithmetic: constant folding, short cuts, and the nodes it builds,
// counted in the renderer stand-in.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "WrapperTestSupport.h"
#include "wrapper/MaterialSystem.h"
#include "wrapper/Node.h"
#include "wrapper/Value.h"

namespace {

qeltest::Object view(void* h) {
  qeltest::Object v;
  EXPECT_TRUE(qeltest::object(h, &v)) << h;
  return v;
}

// Adds a material system and one checker node, which serves the tests as an operand whose value
// cannot be known when folding.
class ValueTest : public WrapperTest {
 protected:
  void SetUp() override {
    WrapperTest::SetUp();
    ms = mxo::MaterialSystem(context, nullptr, true);
    node = mxo::Value(mxo::ValueNode(ms, QEL_MATERIAL_NODE_CHECKER_TEXTURE));
  }
  void TearDown() override {
    node = mxo::Value();
    ms.reset();
    WrapperTest::TearDown();
  }
  // Counts live nodes, not ones ever built, so a test has to hold a result while it counts.
  std::size_t nodes() const { return qeltest::liveCount("MaterialNode"); }

  mxo::MaterialSystem ms;
  mxo::Value node;
};

using V = mxo::Value;

struct Fold {
  const char* what;
  std::function<V(const mxo::MaterialSystem&)> op;
  std::vector<float> expected;
};

}  // namespace

TEST_F(ValueTest, ConstantsFold) {
  // A single number fills all four components, and a null operand acts as 0 in add and sub.
  // Division by 0 gives 0 for that component: 1, 2, 3, 4 over 2, 0, 3, 0 is 0.5, 0, 1, 0. The dot
  // product leaves out w: 4 + 10 + 18 = 32. Normalize takes the length from x, y and z but divides
  // w too: 3, 0, 4, 1 has length 5 and gives 0.6, 0, 0.8, 0.2. Rotation works on x and y and
  // zeroes the rest.
  const std::vector<Fold> table = {
      {"add", [](auto& m) { return m.valueAdd(V(1, 2, 3, 4), V(0.5f)); }, {1.5f, 2.5f, 3.5f, 4.5f}},
      {"add null", [](auto& m) { return m.valueAdd(V(), V(2)); }, {2, 2, 2, 2}},
      {"sub null", [](auto& m) { return m.valueSub(V(), V(1, 2, 3, 4)); }, {-1, -2, -3, -4}},
      {"sub zero", [](auto& m) { return m.valueSub(V(1, 2, 3, 4), V(0)); }, {1, 2, 3, 4}},
      {"mul", [](auto& m) { return m.valueMul(V(1, 2, 3, 4), V(2)); }, {2, 4, 6, 8}},
      {"div", [](auto& m) { return m.valueDiv(V(1, 2, 3, 4), V(2, 0, 3, 0)); }, {0.5f, 0, 1, 0}},
      {"dot", [](auto& m) { return m.valueDot(V(1, 2, 3, 9), V(4, 5, 6, 9)); }, {32, 32, 32, 32}},
      {"dot zero xyz", [](auto& m) { return m.valueDot(V(0, 0, 0, 5), V(1)); }, {0, 0, 0, 0}},
      {"pow", [](auto& m) { return m.valuePow(V(2, 3, 4, 9), V(2, 2, 0.5f, 0)); }, {4, 9, 2, 1}},
      {"pow by zero", [](auto& m) { return m.valuePow(V(2, 3, 4, 5), V(0)); }, {1, 1, 1, 1}},
      {"pow by one", [](auto& m) { return m.valuePow(V(2, 3, 4, 5), V(1)); }, {2, 3, 4, 5}},
      {"pow of zero", [](auto& m) { return m.valuePow(V(0), V(-1)); }, {0, 0, 0, 0}},
      {"min", [](auto& m) { return m.valueMin(V(1, 5, 3, 0), V(2, 4, 3, -1)); }, {1, 4, 3, -1}},
      {"max", [](auto& m) { return m.valueMax(V(1, 5, 3, 0), V(2, 4, 3, -1)); }, {2, 5, 3, 0}},
      {"combine", [](auto& m) { return m.valueCombine(V(1, 2, 3, 4), V(5, 6, 7, 8)); }, {1, 5, 0, 0}},
      {"combine3", [](auto& m) { return m.valueCombine3(V(0.1f), V(0.2f), V(0.3f)); }, {0.1f, 0.2f, 0.3f, 0}},
      {"select y", [](auto& m) { return m.valueSelectY(V(1, 2, 3, 4)); }, {2, 2, 2, 2}},
      {"normalize", [](auto& m) { return m.valueNormalize(V(3, 0, 4, 1)); }, {0.6f, 0, 0.8f, 0.2f}},
      {"normalize w only", [](auto& m) { return m.valueNormalize(V(0, 0, 0, 5)); }, {0, 0, 0, 0}},
      {"normalize null", [](auto& m) { return m.valueNormalize(V()); }, {0, 0, 0, 0}},
      {"sin", [](auto& m) { return m.valueSin(V(0)); }, {0, 0, 0, 0}},
      {"cos", [](auto& m) { return m.valueCos(V(0)); }, {1, 1, 1, 1}},
      {"clamp", [](auto& m) { return m.valueClamp(V(-1, 0.5f, 2, 1)); }, {0, 0.5f, 1, 1}},
      {"mix", [](auto& m) { return m.valueMix(V(0), V(4), V(0.25f)); }, {1, 1, 1, 1}},
      {"negate", [](auto& m) { return m.valueNegate(V(1, -2, 3, 0)); }, {-1, 2, -3, 0}},
      {"blend", [](auto& m) { return m.valueBlend(V(0), V(4), V(0.25f)); }, {1, 1, 1, 1}},
      {"rotate", [](auto& m) { return m.valueRotateXY(V(1, 0, 7, 7), V(float(M_PI / 2))); }, {0, 1, 0, 0}},
      {"free operators", [](auto&) { return (V(1) + V(2)) * V(3) - V(1) / V(2); }, {8.5f, 8.5f, 8.5f, 8.5f}},
  };
  std::size_t before = nodes();
  for (const Fold& f : table) {
    V v = f.op(ms);
    ASSERT_TRUE(v.isConstant()) << f.what;
    std::vector<float> got{v.x, v.y, v.z, v.w};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], f.expected[i], 1e-6) << f.what << " [" << i << "]";
  }
  EXPECT_EQ(nodes(), before);  // no node for any of them
}

TEST_F(ValueTest, ShortCutsBuildNoNodes) {
  std::size_t before = nodes();
  // Compares the node itself, because the live count alone would miss a node built for a temporary
  // and gone by the end of the statement.
  EXPECT_EQ(ms.valueAdd(V(0), node).node, node.node);  // the node itself
  EXPECT_EQ(ms.valueAdd(node, V()).node, node.node);
  EXPECT_EQ(ms.valueMul(node, V(1)).node, node.node);
  EXPECT_EQ(ms.valueMul(V(1), node).node, node.node);
  EXPECT_EQ(ms.valueDiv(node, V(1)).node, node.node);
  EXPECT_EQ(ms.valuePow(node, V(1)).node, node.node);
  EXPECT_EQ(ms.valueSub(node, V(0)).node, node.node);
  V zero = ms.valueMul(node, V(0));
  EXPECT_TRUE(zero.isConstant());
  EXPECT_FALSE(zero.nonZero());
  EXPECT_TRUE(ms.valueDiv(V(0), node).isConstant());
  EXPECT_TRUE(ms.valueDot(V(0, 0, 0, 1), node).isConstant());
  EXPECT_TRUE(ms.valueCross(node, V(0)).isConstant());
  // Null is 0 for add but spreads through mul and as the base of pow: the result is null, not a
  // constant 0.
  EXPECT_TRUE(ms.valueMul(node, V()).isNull());
  EXPECT_TRUE(ms.valuePow(V(), node).isNull());
  V pow0 = ms.valuePow(node, V(0));
  EXPECT_TRUE(pow0.isConstant());
  EXPECT_EQ(pow0.x, 1.0f);
  // The weight decides a blend whatever the operands are.
  EXPECT_EQ(ms.valueBlend(node, V(4), V(-1)).node, node.node);
  EXPECT_EQ(ms.valueBlend(V(4), node, V(1)).node, node.node);
  EXPECT_EQ(nodes(), before);

  // Picking a connected input or its fallback.
  EXPECT_EQ((V() | V(3)).x, 3.0f);
  EXPECT_EQ((node | V(3)).node, node.node);
}

TEST_F(ValueTest, NodeOperandsBuildOneArithmeticNode) {
  struct Case {
    const char* what;
    std::function<V()> op;
    unsigned code;
  };
  // The operands avoid values that a short cut would catch: multiplying by 1, for example, returns
  // the node itself and adds none. The cross row has two constants and still builds a node, unlike
  // dot, which folds them.
  const std::vector<Case> table = {
      {"add", [&] { return node + V(1); }, 0},
      {"sub", [&] { return V(1) - node; }, 1},
      {"mul", [&] { return node * V(2); }, 2},
      {"div", [&] { return node / V(2); }, 3},
      {"sin", [&] { return ms.valueSin(node); }, 4},
      {"cos", [&] { return ms.valueCos(node); }, 5},
      {"select x", [&] { return node.selectX(); }, 7},
      {"select z", [&] { return node.selectZ(); }, 9},
      {"combine", [&] { return ms.valueCombine(node, V(1)); }, 10},
      {"dot", [&] { return ms.valueDot(node, V(1)); }, 11},
      {"cross of constants", [&] { return ms.valueCross(V(1, 0, 0, 0), V(0, 1, 0, 0)); }, 12},
      {"normalize", [&] { return ms.valueNormalize(node); }, 14},
      {"pow", [&] { return ms.valuePow(node, V(2)); }, 15},
      {"min", [&] { return ms.valueMin(node, V(1)); }, 21},
      {"max", [&] { return ms.valueMax(V(1), node); }, 22},
  };
  for (const Case& c : table) {
    std::size_t before = nodes();
    V v = c.op();
    // v is still held here, so its node is in the live count; a folded or reused result would
    // leave the count unchanged.
    ASSERT_EQ(nodes(), before + 1) << c.what;
    ASSERT_EQ(v.kind, V::kNode) << c.what;
    ASSERT_TRUE(v.node.isValid()) << c.what;
    qeltest::Object o = view(v.node.getHandle());
    EXPECT_EQ(o.type, QEL_MATERIAL_NODE_ARITHMETIC) << c.what;
    EXPECT_EQ(o.inputs["op"].u, c.code) << c.what;
    EXPECT_EQ(v.getMaterialSystem(), ms) << c.what;
  }

  // Negation: one subtract node with the constant 0 on "color0".
  std::size_t before = nodes();
  V neg = -node;
  EXPECT_EQ(nodes(), before + 1);
  qeltest::Object o = view(neg.node.getHandle());
  EXPECT_EQ(o.inputs["op"].u, 1u);
  // A constant operand is stored on the node as four floats, a node operand as a handle. Order
  // matters for subtraction: 0 must be on color0 for the result to be the negative.
  EXPECT_EQ(o.inputs["color0"].kind, "float4");
  EXPECT_EQ(std::vector<float>(o.inputs["color0"].f, o.inputs["color0"].f + 4), std::vector<float>(4, 0.0f));
  EXPECT_EQ(o.inputs["color1"].handle, node.node.getHandle());

  // A null operand of a one-operand node is left unconnected.
  V sinNull = ms.valueSin(V());
  EXPECT_EQ(view(sinNull.node.getHandle()).inputs.count("color0"), 0u);
}

TEST_F(ValueTest, ResultNodesKeepTheirOperandsAlive) {
  void* rawOperand = node.node.getHandle();
  V sum = node + V(1);
  // Gives up the test's last reference to the operand. From here the sum node alone keeps it
  // alive, so clearing sum frees both.
  node = V();
  EXPECT_TRUE(qeltest::isLive(rawOperand));
  EXPECT_EQ(view(sum.node.getHandle()).inputs["color0"].handle, rawOperand);
  sum = V();
  EXPECT_FALSE(qeltest::isLive(rawOperand));
}

TEST_F(ValueTest, BlendLookupAndComposites) {
  std::size_t before = nodes();
  V blend = ms.valueBlend(V(0), node, V(0.5f));
  EXPECT_EQ(nodes(), before + 1);
  qeltest::Object b = view(blend.node.getHandle());
  EXPECT_EQ(b.type, QEL_MATERIAL_NODE_BLEND_VALUE);
  EXPECT_EQ(b.inputs["color1"].handle, node.node.getHandle());
  EXPECT_FLOAT_EQ(b.inputs["weight"].f[0], 0.5f);

  EXPECT_EQ(view(ms.valueLookupUV(0).node.getHandle()).inputs["value"].u, 0u);
  // Index 1 is sent as 5, while 7 falls back to the value used for index 0.
  EXPECT_EQ(view(ms.valueLookupUV(1).node.getHandle()).inputs["value"].u, 5u);
  EXPECT_EQ(view(ms.valueLookupUV(7).node.getHandle()).inputs["value"].u, 0u);

  // combine3 with a node: x masked, y and z selected and masked, summed.
  before = nodes();
  // Two adds mean that the masked node joins one constant part first and then the other. Adding
  // the two constant parts first would fold them and leave a single add. rgb is the outer add and
  // keeps the inner nodes alive for the count.
  V rgb = ms.valueCombine3(node, V(0.5f), V(0.25f));
  EXPECT_EQ(nodes(), before + 3);  // the node's mask and two adds; the constant parts fold
  EXPECT_EQ(view(rgb.node.getHandle()).inputs["op"].u, 0u);
  EXPECT_TRUE(errorLines().empty());
}
