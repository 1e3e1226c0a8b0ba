// The shading-node catalogue: its table, the registration rows taken from
// it, and the attribute roles.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MFnAttribute.h>
#include <maya/MFnNumericAttribute.h>

#include "nodes/ShadingNodeCatalogue.h"
#include "shell/Registrations.h"

namespace {

using Galvor::PostConstructorKind;
using Galvor::ShadingNodeKind;
using Galvor::ShadingOverrideKind;
using Rule = ClassificationRule;

// Bits of the virtuals column, joined with |: F | V is 'on file loaded' plus 'get value'. The
// short names keep each table row readable.
constexpr unsigned F = Galvor::kOnFileLoaded, S = Galvor::kGetShader, V = Galvor::kGetValue,
                   O = Galvor::kGetVolumeShader, D = Galvor::kGetDisplacementNode;
// Independent of the F bit: QELChecker has P1 without F, while QELUberMaterial is the one row with
// P2.
constexpr PostConstructorKind P1 = PostConstructorKind::FileLoadedHook,
                              P2 = PostConstructorKind::FileLoadedHookThenMPSafe,
                              P3 = PostConstructorKind::MPSafeOnly;

// One catalogue row as the test expects it, written out by hand so that a change in the catalogue
// has to be made here as well.
struct Expected {
  const char* typeName;
  unsigned int id;
  const char* className;
  ShadingNodeKind kind;
  Rule classification;
  const char* source;
  // Compared as a whole mask, so an extra bit fails just as a missing one does.
  unsigned virtuals;
  PostConstructorKind post;
  bool compute, shouldSave;
  ShadingOverrideKind overrideKind;
  // An empty string, not null, where the row has no override: the string comparison tells the two
  // apart.
  const char* overrideClass;
  bool built;
};

// Order matters, since row i is compared with catalogue row i. It is registration order and not id
// order: 0x126C45 stands before 0x126C41. The type name need not match the class name either, as
// QELUberMaterial with Galvor::StandardMaterial shows. A new node needs its row at the same
// position here, and a higher total in the id test below.
const Expected kTable[] = {
    {"QELMaterial", 0x126C45, "Galvor::Material", ShadingNodeKind::SurfaceMaterial, Rule::SurfaceShadingOverride,
     "MarloxMaterial", S, P3, true, false, ShadingOverrideKind::SurfaceShadingNode, "MarloxMaterialNodeOverride",
     true},
    {"QELBlendMaterial", 0x126C41, "Galvor::BlendMaterial", ShadingNodeKind::SurfaceMaterial,
     Rule::SurfaceShadingOverride, "MarloxBlendMaterial", S | O, P1, true, false,
     ShadingOverrideKind::SurfaceShadingNode, "Galvor::BlendMaterial::Override", true},
    {"QELVolumeMaterial", 0x126C57, "Galvor::VolumeMaterial", ShadingNodeKind::VolumeMaterial, Rule::Volume,
     "MarloxVolumeMaterial", S | O, P3, true, false, ShadingOverrideKind::None, "", true},
    {"QELSubsurfaceMaterial", 0x126C5A, "Galvor::SubsurfaceMaterial", ShadingNodeKind::SurfaceMaterial, Rule::Surface,
     "SubsurfaceMaterial", S | O, P3, true, false, ShadingOverrideKind::None, "", true},
    {"QELUberMaterial", 0x126C47, "Galvor::StandardMaterial", ShadingNodeKind::SurfaceMaterial,
     Rule::SurfaceShadingOverride, "MarloxStandardMaterial", F | S | O | D, P2, true, true,
     ShadingOverrideKind::SurfaceShadingNode, "MarloxStandardMaterialNodeOverride", true},
    {"QELTransparentMaterial", 0x126C58, "Galvor::TransparentMaterial", ShadingNodeKind::SurfaceMaterial,
     Rule::Surface, "MarloxTransparentMaterial", S, P3, true, false, ShadingOverrideKind::None, "", true},
    {"QELShadowCatcherMaterial", 0x126C5E, "Galvor::ShadowCatcherMaterial", ShadingNodeKind::SurfaceMaterial,
     Rule::Surface, "MarloxShadowCatcherMaterial", S | D, P1, true, false, ShadingOverrideKind::None, "", true},
    {"QELDisplacement", 0x126C5C, "Galvor::Displacement", ShadingNodeKind::Displacement, Rule::Displacement,
     "MarloxDisplacement", S, P1, false, false, ShadingOverrideKind::None, "", true},
    {"QELFresnel", 0x126C42, "Galvor::Fresnel", ShadingNodeKind::UtilityValue, Rule::UtilityShadingOverride,
     "MarloxFresnel", V, P1, false, false, ShadingOverrideKind::ShadingNode, "Galvor::Fresnel::Override", true},
    {"QELChecker", 0x126C49, "Galvor::Checker", ShadingNodeKind::UtilityValue, Rule::Utility, "MarloxChecker", V, P1,
     false, false, ShadingOverrideKind::None, "", true},
    {"QELArithmetic", 0x126C4A, "Galvor::Arithmetic", ShadingNodeKind::UtilityValue, Rule::Utility,
     "MarloxArithmetic", V, P1, false, false, ShadingOverrideKind::None, "", true},
    {"QELDot", 0x126C4E, "Galvor::Dot", ShadingNodeKind::UtilityValue, Rule::Utility, "MarloxDot", V, P1, false,
     false, ShadingOverrideKind::None, "", true},
    {"QELBlendValue", 0x126C4B, "Galvor::BlendValue", ShadingNodeKind::UtilityValue, Rule::Utility,
     "MarloxBlendValue", V, P1, false, false, ShadingOverrideKind::None, "", true},
    {"QELGradient", 0x126C4C, "Galvor::Gradient", ShadingNodeKind::UtilityValue, Rule::Utility, "MarloxGradient", V,
     P1, false, false, ShadingOverrideKind::None, "", true},
    {"QELLookup", 0x126C4D, "Galvor::Lookup", ShadingNodeKind::UtilityValue, Rule::Utility, "MarloxLookup", V, P1,
     false, false, ShadingOverrideKind::None, "", true},
    {"QELTexture", 0x126C4F, "Galvor::Texture", ShadingNodeKind::TextureValue, Rule::Texture, "MarloxTexture", V, P1,
     false, false, ShadingOverrideKind::None, "", true},
    {"QELFresnelSchlick", 0x126C50, "Galvor::FresnelSchlick", ShadingNodeKind::UtilityValue, Rule::Utility,
     "MarloxFresnelSchlick", V, P1, false, false, ShadingOverrideKind::None, "", true},
    {"QELNoise", 0x126C51, "Galvor::Noise", ShadingNodeKind::UtilityValue, Rule::Utility, "MarloxNoise", V, P1, false,
     false, ShadingOverrideKind::None, "", true},
    {"QELPassthrough", 0x126C52, "Galvor::Passthrough", ShadingNodeKind::UtilityValue, Rule::Utility,
     "MarloxPassthrough", V, P1, false, false, ShadingOverrideKind::None, "", true},
    {"QELBump", 0x126C53, "Galvor::Bump", ShadingNodeKind::UtilityValue, Rule::Utility, "MarloxBump", F | V, P1, false,
     false, ShadingOverrideKind::None, "", true},
    {"QELNormal", 0x126C54, "Galvor::Normal", ShadingNodeKind::UtilityValue, Rule::Utility, "MarloxNormal", F | V, P1,
     false, false, ShadingOverrideKind::None, "", true},
};

TEST(Catalogue, EveryRowInRegistrationOrder) {
  const auto& rows = Galvor::shadingNodeCatalogue();
  // Fatal, because the loop indexes kTable by the catalogue's size and would read past its end if
  // the catalogue were longer.
  ASSERT_EQ(rows.size(), std::size(kTable));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Galvor::ShadingNodeEntry& got = rows[i];
    const Expected& want = kTable[i];
    SCOPED_TRACE(want.typeName);
    EXPECT_EQ(got.typeName, want.typeName);
    // The full name and the suffix are separate fields of the entry; this keeps them in agreement.
    EXPECT_EQ(std::string(Galvor::kShadingNodeTypePrefix) + got.suffix, want.typeName);
    EXPECT_EQ(got.typeId, want.id);
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(got.className, want.className);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.classification, want.classification);
    EXPECT_STREQ(got.sourceFile, want.source);
    EXPECT_EQ(got.virtuals, want.virtuals);
    EXPECT_EQ(got.postConstructor, want.post);
    EXPECT_EQ(got.overridesCompute, want.compute);
    EXPECT_EQ(got.overridesShouldSave, want.shouldSave);
    EXPECT_EQ(got.overrideKind, want.overrideKind);
    EXPECT_STREQ(got.overrideClass, want.overrideClass);
    // The override's creator, of its kind, is what the row registers.
    EXPECT_EQ(got.surfaceShadingOverride != nullptr, want.overrideKind == ShadingOverrideKind::SurfaceShadingNode);
    // Together with the check above, a row has at most one of the two creators: QELFresnel has
    // this one, QELMaterial the surface one, and QELChecker neither.
    EXPECT_EQ(got.shadingOverride != nullptr, want.overrideKind == ShadingOverrideKind::ShadingNode);
    EXPECT_EQ(got.isBuilt(), want.built);
    // Compares addresses, so the lookup must return the catalogue's own row and not a copy. A name
    // used twice would fail here too, since one lookup cannot return both rows.
    EXPECT_EQ(Galvor::findShadingNode(want.typeName), &got);
    // A row with a shading override has its draw classification.
    EXPECT_EQ(drawClassificationOf(want.typeName) != nullptr, want.overrideKind != ShadingOverrideKind::None);
  }
  // A name with no row, and then a null name, must both come back as null.
  EXPECT_EQ(Galvor::findShadingNode("QELIBL"), nullptr);
  EXPECT_EQ(Galvor::findShadingNode(nullptr), nullptr);
}

TEST(Catalogue, IdsFillTheBlockWithTheOtherNodeTypes) {
  // Ids taken by node types outside the catalogue, put in first so that a shading node reusing one
  // is caught as a duplicate. Another such node type needs its id here and the total below raised.
  std::set<unsigned int> ids = {0x126C43, 0x126C44, 0x126C46, 0x126C55, 0x126C5B, 0x126C5D};
  for (const auto& row : Galvor::shadingNodeCatalogue()) {
    EXPECT_GE(row.typeId, Galvor::kFirstTypeId) << row.typeName;
    EXPECT_LE(row.typeId, Galvor::kLastTypeId) << row.typeName;
    // insert reports false in second when the id is already present, whether from the six or from
    // an earlier row.
    EXPECT_TRUE(ids.insert(row.typeId).second) << row.typeName;
  }
  // 6 ids from the start plus 21 catalogue rows. Of the values from 0x126C41 to 0x126C5E, three
  // are in neither group: 0x126C48, 0x126C56 and 0x126C59.
  EXPECT_EQ(ids.size(), 27u);
  // The other node types registered by the plug-in hold the six.
  for (const auto& row : nodeTypeRegistrations())
    if (row.phase != RegistrationPhase::ShadingNodes) {
      EXPECT_TRUE(ids.count(row.typeId)) << row.typeName;
    }
}

// Filters the catalogue by isBuilt and the registrations by phase, then compares the two lists
// pair by pair, so a skipped, added or swapped row shows up.
TEST(Catalogue, TheRegistrationRowsAreTheBuiltRowsInOrder) {
  std::vector<const Galvor::ShadingNodeEntry*> built;
  // row has to be a reference: the lists keep its address, and the address of a loop copy would
  // dangle after each turn.
  for (const auto& row : Galvor::shadingNodeCatalogue())
    if (row.isBuilt()) built.push_back(&row);
  std::vector<const NodeTypeRegistration*> registered;
  for (const auto& row : nodeTypeRegistrations())
    if (row.phase == RegistrationPhase::ShadingNodes) registered.push_back(&row);
  // The shading phase comes last.
  ASSERT_FALSE(registered.empty());
  // Same element, by address: the last shading row must also be the last row of the whole table.
  // back() needs the non-empty check before it.
  EXPECT_EQ(registered.back(), &nodeTypeRegistrations().back());
  // Fatal, since the loop uses one index for both lists.
  ASSERT_EQ(registered.size(), built.size());
  for (std::size_t i = 0; i < built.size(); ++i) {
    SCOPED_TRACE(built[i]->typeName);
    EXPECT_STREQ(registered[i]->typeName, built[i]->typeName.c_str());
    EXPECT_EQ(registered[i]->typeId, built[i]->typeId);
    // Holds for surface, volume, displacement, utility and texture nodes alike; the classification
    // compared next is what differs between them.
    EXPECT_EQ(registered[i]->kind, MPxNode::kDependNode);
    EXPECT_EQ(registered[i]->classification, built[i]->classification);
    // Function pointers are compared, so the registration must use the very functions of the
    // catalogue row, not equivalent ones.
    EXPECT_EQ(registered[i]->creator, built[i]->creator);
    EXPECT_EQ(registered[i]->initialize, built[i]->initialize);
    // Looking the name up must lead to this same row, which also rules out an earlier registration
    // under that name.
    EXPECT_EQ(findNodeTypeRegistration(built[i]->typeName.c_str()), registered[i]);
  }
}

TEST(Catalogue, AttributeRolesSetTheirFlags) {
  struct Case {
    Galvor::AttributeRole role;
    bool keyable, storable, readable, writable, connectable;
  };
  // Flags in the order of the fields above. An input and a setting are both stored and writable
  // but not readable, and differ in being keyable and connectable; an output is readable and
  // connectable, and is not saved with the scene.
  const Case cases[] = {
      {Galvor::AttributeRole::Input, true, true, false, true, true},
      {Galvor::AttributeRole::Setting, false, true, false, true, false},
      {Galvor::AttributeRole::Output, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    // A fresh attribute for each case, so no flag carries over from the role before.
    MFnNumericAttribute fn;
    fn.create("a", "a", MFnNumericData::kFloat, 0.0);
    // Start from the opposite of each flag, so that every one must be set.
    fn.setKeyable(!c.keyable);
    fn.setStorable(!c.storable);
    fn.setReadable(!c.readable);
    fn.setWritable(!c.writable);
    // Works on the attribute the function set holds, so it has to come after create; the checks
    // below read the flags back through the same function set.
    Galvor::applyAttributeRole(fn, c.role);
    SCOPED_TRACE(static_cast<int>(c.role));
    EXPECT_EQ(fn.isKeyable(), c.keyable);
    EXPECT_EQ(fn.isStorable(), c.storable);
    EXPECT_EQ(fn.isReadable(), c.readable);
    EXPECT_EQ(fn.isWritable(), c.writable);
    EXPECT_EQ(fn.isConnectable(), c.connectable);
  }
}

}  // namespace
