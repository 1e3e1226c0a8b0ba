// Material-support materials: attachments take effect at commit, deletion
// detaches, and deleted nodes and shapes are never touched again.

#include <string>
#include <vector>

#include "SdkTestSupport.h"

// Follows a support material through attachment, commit, detachment and deletion, and checks each
// step on snapshots of the objects involved. The fixture builds a chain on the base context: a
// material system, a support context on it, and one material in that. Attaching only records the
// intent and commit writes it to the shape or node input, whereas detaching and deleting act at
// once. The tests therefore look at the same object before and after a commit.
class SupportTest : public SdkTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because it provides the context that the material system
    // is created on.
    SdkTest::SetUp();
    ms = newMaterialSystem(ctx);
    ASSERT_EQ(qelxCreateContext(ms, 0, &support), QEL_SUCCESS);
    ASSERT_EQ(qelxCreateMaterial(support, QELX_MATERIAL_UBER, &material), QEL_SUCCESS);
  }

  // Returns a copy of the object's state at this moment, so a test has to call it again after each
  // change. An unknown handle fails the test but still returns a default object.
  qeltest::Object view(void* h) {
    qeltest::Object v;
    EXPECT_TRUE(qeltest::object(h, &v));
    return v;
  }

  qel_material_system ms = nullptr;
  qelx_context support = nullptr;
  qelx_material material = nullptr;
};

TEST_F(SupportTest, ShapeAttachmentTakesEffectAtCommit) {
  qel_shape mesh = newMesh(ctx);
  ASSERT_EQ(qelxShapeAttachMaterial(support, mesh, material), QEL_SUCCESS);
  // The attachment is known to the material only; the mesh shows no link until the commit below.
  EXPECT_EQ(view(mesh).links.count("material"), 0u);
  ASSERT_EQ(qelxMaterialCommit(support, material), QEL_SUCCESS);
  EXPECT_EQ(view(mesh).links["material"], material);
  EXPECT_EQ(view(material).commits, 1u);

  ASSERT_EQ(qelxShapeDetachMaterial(support, mesh, material), QEL_SUCCESS);
  // Detaching needs no commit: the link is already gone here.
  EXPECT_EQ(view(mesh).links.count("material"), 0u);
  // A further commit must not bring the detached shape back, which it would if the material still
  // held the attachment.
  ASSERT_EQ(qelxMaterialCommit(support, material), QEL_SUCCESS);
  EXPECT_EQ(view(mesh).links.count("material"), 0u);
}

TEST_F(SupportTest, NodeInputAttachmentAndDeletion) {
  qel_material_node a = newNode(ms, QEL_MATERIAL_NODE_BLEND);
  qel_material_node b = newNode(ms, QEL_MATERIAL_NODE_BLEND);
  qel_shape mesh = newMesh(ctx);
  // One material can drive several node inputs and a shape at the same time, and a single commit
  // applies them all.
  ASSERT_EQ(qelxMaterialAttachMaterial(support, a, "color0", material), QEL_SUCCESS);
  ASSERT_EQ(qelxMaterialAttachMaterial(support, b, "color1", material), QEL_SUCCESS);
  ASSERT_EQ(qelxShapeAttachMaterial(support, mesh, material), QEL_SUCCESS);
  // This input does not take a material. The refusal leaves no record either: of the two valid
  // node attachments, one is detached below and exactly one remains.
  EXPECT_EQ(qelxMaterialAttachMaterial(support, a, "op", material), QEL_ERROR_INVALID_PARAMETER);
  ASSERT_EQ(qelxMaterialCommit(support, material), QEL_SUCCESS);
  EXPECT_EQ(view(a).inputs["color0"].kind, "material");
  EXPECT_EQ(view(b).inputs["color1"].handle, material);

  ASSERT_EQ(qelxMaterialDetachMaterial(support, a, "color0", material), QEL_SUCCESS);
  EXPECT_EQ(view(a).inputs.count("color0"), 0u);
  EXPECT_EQ(view(material).nodeAttachments.size(), 1u);

  // Deleting the material detaches it from everything it still drives.
  ASSERT_EQ(qelxMaterialDelete(support, material), QEL_SUCCESS);
  // The input and the link disappear with the deletion itself, with no commit in between.
  EXPECT_EQ(view(b).inputs.count("color1"), 0u);
  EXPECT_EQ(view(mesh).links.count("material"), 0u);
  EXPECT_EQ(qelxMaterialCommit(support, material), QEL_ERROR_INVALID_OBJECT);
}

TEST_F(SupportTest, AMaterialOutlivingItsNodeNeverTouchesIt) {
  qel_material_node node = newNode(ms, QEL_MATERIAL_NODE_BLEND);
  ASSERT_EQ(qelxMaterialAttachMaterial(support, node, "color0", material), QEL_SUCCESS);
  // The attachment was never committed. Deleting the node removes it from the material's list, so
  // the commit that follows has no dead node to write to.
  ASSERT_EQ(qelObjectDelete(node), QEL_SUCCESS);
  EXPECT_TRUE(view(material).nodeAttachments.empty());
  EXPECT_EQ(qelxMaterialCommit(support, material), QEL_SUCCESS);
  // The material is still alive; it is the node handle that makes this call fail.
  EXPECT_EQ(qelxMaterialDetachMaterial(support, node, "color0", material), QEL_ERROR_INVALID_OBJECT);
  EXPECT_EQ(qelxMaterialDelete(support, material), QEL_SUCCESS);
}

TEST_F(SupportTest, ParametersCreationAndOwnership) {
  qel_material_node tex = newNode(ms, QEL_MATERIAL_NODE_CHECKER_TEXTURE);
  EXPECT_EQ(qelxMaterialSetParameterF(support, material, 0x100, 1, 0, 0, 1), QEL_SUCCESS);
  EXPECT_EQ(qelxMaterialSetParameterU(support, material, 0x101, 3), QEL_SUCCESS);
  EXPECT_EQ(qelxMaterialSetParameterN(support, material, 0x102, tex), QEL_SUCCESS);
  // 0xFF lies just below the ids accepted above and 0x124 lies beyond them; both are refused.
  EXPECT_EQ(qelxMaterialSetParameterF(support, material, 0xFF, 1, 0, 0, 1), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelxMaterialSetParameterF(support, material, 0x124, 1, 0, 0, 1), QEL_ERROR_INVALID_PARAMETER);
  qeltest::Object m = view(material);
  // Snapshots key parameters by the decimal id, so 0x100 appears as 256 and 0x101 as 257. A node
  // parameter is kept as a link, which is why 0x102 appears as param.258 there.
  EXPECT_EQ(m.params["256"].f, (std::vector<float>{1, 0, 0, 1}));
  EXPECT_EQ(m.params["257"].u, 3u);
  EXPECT_EQ(m.links["param.258"], tex);

  qelx_material other = nullptr;
  EXPECT_EQ(qelxCreateMaterial(support, 2, &other), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(qelxCreateMaterial(nullptr, QELX_MATERIAL_UBER, &other), QEL_ERROR_INVALID_OBJECT);
  qelx_context second = nullptr;
  // Two support contexts may share one material system, but each accepts only its own materials.
  ASSERT_EQ(qelxCreateContext(ms, 0, &second), QEL_SUCCESS);
  EXPECT_EQ(qelxMaterialCommit(second, material), QEL_ERROR_INVALID_PARAMETER);  // not its material
  EXPECT_EQ(qelObjectDelete(material), QEL_ERROR_INVALID_OBJECT);  // not a core object

  // Deleting the material system takes its nodes, support contexts and materials.
  qeltest::clearDeletionLog();
  ASSERT_EQ(qelObjectDelete(ms), QEL_SUCCESS);
  std::vector<std::string> kinds;
  for (const auto& d : qeltest::deletionLog()) kinds.push_back(d.kind);
  // The order is the reverse of creation: the second support context, the checker node, the
  // material, the first support context, and last the system itself. Anything that depends on
  // another object is gone before that object is.
  EXPECT_EQ(kinds, (std::vector<std::string>{"SupportContext", "MaterialNode", "SupportMaterial", "SupportContext",
                                             "MaterialSystem"}));
  EXPECT_EQ(qeltest::liveCount("SupportMaterial"), 0u);
}
