// The registration tables: what they hold now, and that uninitializePlugin,
// which walks the deregistration orders, reaches every row.
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "shell/Registrations.h"

namespace {

// Compares by text, because equal names in different tables need not share an address.
int countIn(const std::vector<const char*>& names, const char* name) {
  int n = 0;
  for (const char* x : names) n += std::strcmp(x, name) == 0 ? 1 : 0;
  return n;
}

TEST(RegistrationTables, TheRowsPresentNow) {
  const NodeTypeRegistration* globals = findNodeTypeRegistration("TolvanePelorinGlobals");
  ASSERT_NE(globals, nullptr);
  EXPECT_EQ(globals->typeId, 0x126C43u);
  EXPECT_EQ(globals->kind, MPxNode::kDependNode);
  EXPECT_EQ(globals->classification, ClassificationRule::None);
  EXPECT_EQ(globals->phase, RegistrationPhase::Settings);

  const NodeTypeRegistration* pass = findNodeTypeRegistration("QELRenderPass");
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->typeId, 0x126C55u);
  EXPECT_EQ(pass->classification, ClassificationRule::RenderPass);
  EXPECT_EQ(pass->phase, RegistrationPhase::SceneNodes);

  const CommandRegistration* axf = findCommandRegistration("QELAxfDLLDoesNotExist");
  ASSERT_NE(axf, nullptr);
  // A row with a condition is registered only when that allows it, as with this marker command;
  // the marlox row below has none.
  EXPECT_NE(axf->condition, nullptr);
  const CommandRegistration* marlox = findCommandRegistration("marlox");
  ASSERT_NE(marlox, nullptr);
  EXPECT_EQ(marlox->condition, nullptr);
  // Compares addresses, so the lookup must return a pointer to the row in the table itself, not to
  // a copy.
  EXPECT_EQ(&commandRegistrations().front(), marlox);  // the first command

  EXPECT_STREQ(gltfTranslatorRegistration().name, "QEL GLTF");
}

TEST(RegistrationTables, EveryRowIsDeregisteredOnceAndIdsAreUnique) {
  std::set<unsigned int> ids;
  // Starts below zero so that a first row in phase 0 passes the order check.
  int lastPhase = -1;
  for (const auto& row : nodeTypeRegistrations()) {
    // Exactly one: with 0 the type would stay registered after unloading, and with 2 it would be
    // deregistered twice.
    EXPECT_EQ(countIn(nodeTypeDeregistrationOrder(), row.typeName), 1) << row.typeName;
    // insert() reports false in second when the id is already in the set, which names the later of
    // two rows that share one.
    EXPECT_TRUE(ids.insert(row.typeId).second) << row.typeName;
    EXPECT_NE(row.creator, nullptr) << row.typeName;
    // Rows stay in registration order, phase by phase.
    EXPECT_GE(static_cast<int>(row.phase), lastPhase) << row.typeName;
    lastPhase = static_cast<int>(row.phase);
    // A row with any kind of override needs a draw classification, since that is where the
    // classification and registrant strings for the override are kept.
    if (row.geometryOverride || row.surfaceShadingOverride || row.shadingOverride) {
      EXPECT_NE(drawClassificationOf(row.typeName), nullptr) << row.typeName;
    }
  }
  for (const auto& row : commandRegistrations()) {
    // The two command lists are counted together, so a command may be in either one, but being in
    // both gives 2 and fails.
    EXPECT_EQ(countIn(commandDeregistrationOrder(), row.name) + countIn(lateCommandDeregistrationOrder(), row.name), 1)
        << row.name;
  }
  // The orders name every node type and command of the plug-in.
  EXPECT_EQ(nodeTypeDeregistrationOrder().size(), 27u);
  // The set holds strings, not pointers, so a name listed twice shrinks it below 27 even if the
  // two copies have different addresses.
  EXPECT_EQ(std::set<std::string>(nodeTypeDeregistrationOrder().begin(), nodeTypeDeregistrationOrder().end()).size(),
            27u);
  EXPECT_EQ(commandDeregistrationOrder().size() + lateCommandDeregistrationOrder().size(), 10u);
}

}  // namespace
