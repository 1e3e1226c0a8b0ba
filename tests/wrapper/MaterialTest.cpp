// Material system, nodes, plain shaders and material-support materials.

#include <string>
#include <vector>

#include <TolvanePelorin/qelx.h>

#include "WrapperTestSupport.h"
#include "wrapper/Image.h"
#include "wrapper/MarloxError.h"
#include "wrapper/MaterialSystem.h"
#include "wrapper/Node.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace {

// Returns the object's state at the moment of the call. Take a new view after a change; an earlier
// one does not follow it. An unknown handle records a failure and gives a default object.
qeltest::Object view(void* h) {
  qeltest::Object v;
  EXPECT_TRUE(qeltest::object(h, &v)) << h;
  return v;
}

// Lists the logged function names that start with the prefix, in call order. Searching backwards
// from position 0 can match only at the start, so "qelx" picks the material-support calls and
// leaves out names like qelObjectDelete.
std::vector<std::string> calls(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& c : qeltest::callLog())
    if (c.function.rfind(prefix, 0) == 0) out.push_back(c.function);
  return out;
}

class MaterialTest : public WrapperTest {
 protected:
  // The base set-up comes first because the material system needs its context. A failed assertion
  // here keeps the test body from running without a support context.
  void SetUp() override {
    WrapperTest::SetUp();
    ms = mxo::MaterialSystem(context, nullptr, true);
    ASSERT_TRUE(ms.isValid());
    ASSERT_NE(ms.data()->supportContext, nullptr);
  }
  void TearDown() override {
    // As a member, the material system would outlive the base tear-down, so it is released while
    // the fixture's context is still there.
    ms.reset();
    WrapperTest::TearDown();
  }
  mxo::Shader uber() { return mxo::Shader(ms, context, QELX_MATERIAL_UBER); }

  mxo::MaterialSystem ms;
};

}  // namespace

TEST_F(MaterialTest, NodeInputs) {
  mxo::Node node(ms, QEL_MATERIAL_NODE_MICROFACET, true);
  EXPECT_EQ(node.data()->nodeType, QEL_MATERIAL_NODE_MICROFACET);
  EXPECT_EQ(node.getMaterialSystem(), ms);
  EXPECT_TRUE(node.setValue("roughness", mxo::Value(0.1f, 0.2f, 0.3f, 0.4f)));
  qeltest::Input in = view(node.getHandle()).inputs["roughness"];
  EXPECT_EQ(in.kind, "float4");
  EXPECT_EQ(std::vector<float>(in.f, in.f + 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

  // Cleared so that the empty log below speaks only for the null value.
  qeltest::clearCallLog();
  EXPECT_FALSE(node.setValue("color", mxo::Value()));  // null: nothing is called
  EXPECT_TRUE(qeltest::callLog().empty());
  EXPECT_FALSE(node.setValue("no_such_input", mxo::Value(1.0f)));  // refused, not reported
  EXPECT_TRUE(errorLines().empty());

  mxo::ValueNode tex(ms, QEL_MATERIAL_NODE_IMAGE_TEXTURE);
  mxo::Image image(context, 1.0f, 0.0f, 0.0f);
  // This setter returns the SDK status rather than a bool. The image joins the node's keep-alive
  // set, so it stays valid after the caller drops its own handle.
  EXPECT_EQ(tex.setImageData(image), QEL_SUCCESS);
  EXPECT_EQ(tex.data()->keepAlive.count(image), 1u);
  EXPECT_TRUE(node.setColor(mxo::Value(tex)));
  EXPECT_EQ(view(node.getHandle()).inputs["color"].handle, tex.getHandle());

  // A failed creation is reported and leaves the node empty.
  mxo::Node bad(ms, 26, true);
  // The requested type is recorded even though creation failed, so a node type alone does not show
  // that a node exists; isValid does.
  EXPECT_FALSE(bad.isValid());
  EXPECT_EQ(bad.data()->nodeType, 26);
  EXPECT_EQ(errorLines(), std::vector<std::string>{"Tolvane Pelorin: Invalid parameter"});
}

TEST_F(MaterialTest, SupportMaterialMovesBetweenNodeInputs) {
  mxo::Shader material = uber();
  // A support material is marked by type -2 and has no node handle: its object is in
  // supportMaterial. Validity must therefore not be judged by getHandle alone.
  EXPECT_EQ(material.data()->materialType, -2);
  EXPECT_TRUE(material.isValid());
  EXPECT_EQ(material.getHandle(), nullptr);
  mxo::Node a(ms, QEL_MATERIAL_NODE_BLEND, true), b(ms, QEL_MATERIAL_NODE_BLEND, true);
  material.attachToNodeInput(a.getHandle(), "color0");
  material.commit();
  EXPECT_EQ(view(a.getHandle()).inputs["color0"].kind, "material");
  // Attachments are recorded by input name alone, so "color0" on B replaces the entry for A.
  // Without detaching first, A would keep the material with no record left to undo it.
  material.attachToNodeInput(b.getHandle(), "color0");
  material.commit();
  EXPECT_EQ(view(a.getHandle()).inputs.count("color0"), 0u);  // detached from A first
  EXPECT_EQ(view(b.getHandle()).inputs["color0"].handle, material.data()->supportMaterial);
  ASSERT_EQ(material.data()->attachedInputs.size(), 1u);
  EXPECT_EQ(material.data()->attachedInputs.at("color0"), b.getHandle());
  EXPECT_TRUE(errorLines().empty());
}

TEST_F(MaterialTest, ReleasingASupportMaterialDetachesItFirst) {
  mxo::Node a(ms, QEL_MATERIAL_NODE_BLEND, true), b(ms, QEL_MATERIAL_NODE_ADD, true);
  void* rawMaterial;
  {
    mxo::Shader material = uber();
    rawMaterial = material.data()->supportMaterial;
    // Two different input names give two entries, so the material stays attached to both nodes at
    // once.
    material.attachToNodeInput(a.getHandle(), "color1");
    material.attachToNodeInput(b.getHandle(), "color0");
    material.commit();
    // Cleared as the last step in the block, so the log holds only what the release itself calls.
    qeltest::clearCallLog();
  }
  // Both detaches must come before the delete, or the nodes would be left with inputs that refer
  // to a deleted material.
  EXPECT_EQ(calls("qelx"), (std::vector<std::string>{"qelxMaterialDetachMaterial", "qelxMaterialDetachMaterial",
                                                     "qelxMaterialDelete"}));
  EXPECT_FALSE(qeltest::isLive(rawMaterial));
  EXPECT_EQ(view(a.getHandle()).inputs.count("color1"), 0u);
  EXPECT_EQ(view(b.getHandle()).inputs.count("color0"), 0u);
}

TEST_F(MaterialTest, AMaterialOutlivingItsNodeIsRefusedReportedAndGoesOn) {
  mxo::Shader material = uber();
  mxo::Node first(ms, QEL_MATERIAL_NODE_BLEND, true);
  material.attachToNodeInput(first.getHandle(), "color0");
  // The material records the raw node handle and does not keep the node alive, so replacing the
  // only wrapper deletes the node.
  first = mxo::Node();  // its SDK node is deleted; the material still records it

  mxo::Node second(ms, QEL_MATERIAL_NODE_BLEND, true);
  // Moving the input first tries to detach from the deleted node. The SDK refuses with a
  // non-critical status, so one line is reported and the new attachment goes ahead.
  material.attachToNodeInput(second.getHandle(), "color0");
  EXPECT_EQ(errorLines(), std::vector<std::string>{"Tolvane Pelorin: Invalid object"});
  material.commit();
  EXPECT_EQ(view(second.getHandle()).inputs["color0"].kind, "material");
  // The stale entry has been overwritten, so later detaches address the live node.
  EXPECT_EQ(material.data()->attachedInputs.at("color0"), second.getHandle());
}

TEST_F(MaterialTest, ShadowCatcherMarksTheShape) {
  mxo::Shape shape = newMesh();
  mxo::Shader material = uber();
  // The flag is set before the material is attached because setShader carries it over to the
  // shape's own parameter.
  material.data()->shadowCatcher = true;
  material.setParameter(0x100, mxo::Value(1.0f));
  shape.setShader(material);
  qeltest::Object v = view(shape.getHandle());
  EXPECT_EQ(v.params["shadowCatcher"].u, 1u);
  EXPECT_EQ(v.links["material"], material.data()->supportMaterial);  // committed on attach
  // An empty shader must undo both effects: a shadow-catcher flag left behind would outlast the
  // material that set it.
  shape.setShader(mxo::Shader());
  v = view(shape.getHandle());
  EXPECT_EQ(v.params["shadowCatcher"].u, 0u);
  EXPECT_EQ(v.links.count("material"), 0u);
  EXPECT_TRUE(errorLines().empty());
}

TEST_F(MaterialTest, SupportParameters) {
  mxo::Shader material = uber();
  mxo::ValueNode tex(ms, QEL_MATERIAL_NODE_CHECKER_TEXTURE);
  EXPECT_TRUE(material.setParameter(0x101, mxo::Value(0.5f, 0.5f, 0.5f, 1.0f)));
  // A node value becomes a link rather than numbers, and the material keeps the node alive for as
  // long as it refers to it.
  EXPECT_TRUE(material.setParameter(0x102, mxo::Value(tex)));
  EXPECT_EQ(material.data()->keepAlive.count(tex), 1u);
  // A null value is refused without a report; the single error line expected below belongs to the
  // next call.
  EXPECT_FALSE(material.setParameter(0x103, mxo::Value()));
  EXPECT_TRUE(material.setParameter(0x999, mxo::Value(1.0f)));  // called, and the failure reported
  qeltest::Object v = view(material.data()->supportMaterial);
  // The recorded names use decimal ids: 0x101 is 257 and 0x102 is 258.
  EXPECT_EQ(v.params["257"].f, (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
  EXPECT_EQ(v.links["param.258"], tex.getHandle());
  EXPECT_EQ(errorLines(), std::vector<std::string>{"Tolvane Pelorin: Invalid parameter"});
}

TEST_F(MaterialTest, ShaderBlend) {
  mxo::Shader a = uber();
  mxo::Shader b = mxo::Shader::createPlain(ms, QEL_MATERIAL_NODE_DIFFUSE);
  // Counted beforehand to show that blending with one empty side creates no node.
  std::size_t nodes = qeltest::liveCount("MaterialNode");
  qeltest::clearCallLog();
  // With one side empty, the other shader itself is returned. A support material is still
  // committed on this path, since no later attach would do it.
  EXPECT_EQ(ms.shaderBlend(mxo::Shader(), a, mxo::Value(0.5f)), a);
  EXPECT_EQ(calls("qelxMaterialCommit").size(), 1u);
  EXPECT_EQ(ms.shaderBlend(b, mxo::Shader(), mxo::Value(0.5f)), b);
  EXPECT_EQ(qeltest::liveCount("MaterialNode"), nodes);

  mxo::Shader blend = ms.shaderBlend(a, b, mxo::Value(0.25f));
  EXPECT_EQ(blend.data()->materialType, QEL_MATERIAL_NODE_BLEND);
  // The blend keeps both shaders alive; the constant weight adds nothing to the set.
  EXPECT_EQ(blend.data()->keepAlive.size(), 2u);
  qeltest::Object v = view(blend.getHandle());
  EXPECT_EQ(v.inputs["color0"].kind, "material");  // a committed after the attach
  // A plain shader is connected by its node handle, while a support material has none and must go
  // through attachToNodeInput.
  EXPECT_EQ(v.inputs["color1"].handle, b.getHandle());
  EXPECT_FLOAT_EQ(v.inputs["weight"].f[0], 0.25f);
  EXPECT_TRUE(errorLines().empty());
}

TEST_F(MaterialTest, BoundMaterialSystemHasNoSupportContext) {
  // Binding to an existing SDK system creates no support context, so plain nodes remain possible
  // but support materials do not.
  mxo::MaterialSystem bound(context, ms.getHandle(), false);
  EXPECT_EQ(bound.data()->supportContext, nullptr);
  try {
    // Unlike a failed node, which is reported and left empty, a support material that cannot be
    // created throws from the constructor.
    mxo::Shader material(bound, context, QELX_MATERIAL_UBER);
    FAIL() << "no exception";
  } catch (const MarloxException& e) {
    EXPECT_EQ(e.code, QEL_ERROR_INVALID_OBJECT);
    EXPECT_EQ(e.message, MString("Unable to create qelx material"));
  }
}
