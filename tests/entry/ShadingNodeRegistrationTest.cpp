// The shading-node catalogue against what the module registers, in batch
// mode and outside it: the types whose classes are built register in the
// catalogue's order with their ids and classifications; the others do not
// register at all.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MFnDependencyNode.h>
#include <maya/MSelectionList.h>

#include "PluginFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Compares a hand-kept table of node types with what the loaded module registers, once for each
// host mode. checkAgainstTheCatalogue loads the module, walks kCatalogue in order, asks the host
// for each type's classification, creates and deletes a node to read its id, then compares the
// order and unloads. classification() derives the expected string from a row's code and the mode.
// A new shading node therefore needs a row at its place in the registration order and an entry in
// kBuilt.
const char* const kSurface = "rendernode/marlox/shader/surface:shader/surface";
const char* const kUtility = "rendernode/marlox/utility:utility/general";
// Starts with the colon that separates classifications in Maya, so it can be appended directly to
// another string.
const char* const kSwatch = ":swatch/swatchMarloxMaterial";

// Selects the case in classification(). S, U and T gain the swatch outside batch mode only; V and
// X have the same string in both modes; Mm, Mb, Mu and Uf carry a draw classification and the
// swatch in both.
enum class Code { S, V, X, U, T, Mm, Mb, Mu, Uf };

struct Row {
  const char* typeName;
  unsigned int id;
  Code code;
};

// The catalogue, in registration order.
const Row kCatalogue[] = {
    {"QELMaterial", 0x126C45, Code::Mm},           {"QELBlendMaterial", 0x126C41, Code::Mb},
    {"QELVolumeMaterial", 0x126C57, Code::V},      {"QELSubsurfaceMaterial", 0x126C5A, Code::S},
    {"QELUberMaterial", 0x126C47, Code::Mu},       {"QELTransparentMaterial", 0x126C58, Code::S},
    {"QELShadowCatcherMaterial", 0x126C5E, Code::S}, {"QELDisplacement", 0x126C5C, Code::X},
    {"QELFresnel", 0x126C42, Code::Uf},            {"QELChecker", 0x126C49, Code::U},
    {"QELArithmetic", 0x126C4A, Code::U},          {"QELDot", 0x126C4E, Code::U},
    {"QELBlendValue", 0x126C4B, Code::U},          {"QELGradient", 0x126C4C, Code::U},
    {"QELLookup", 0x126C4D, Code::U},              {"QELTexture", 0x126C4F, Code::T},
    {"QELFresnelSchlick", 0x126C50, Code::U},      {"QELNoise", 0x126C51, Code::U},
    {"QELPassthrough", 0x126C52, Code::U},         {"QELBump", 0x126C53, Code::U},
    {"QELNormal", 0x126C54, Code::U},
};

// Every row of the catalogue.
const std::set<std::string> kBuilt = {"QELMaterial", "QELBlendMaterial", "QELVolumeMaterial", "QELSubsurfaceMaterial",
                                      "QELUberMaterial", "QELTransparentMaterial", "QELShadowCatcherMaterial",
                                      "QELDisplacement",
                                      // The value nodes.
                                      "QELFresnel", "QELChecker", "QELArithmetic", "QELDot", "QELBlendValue",
                                      "QELGradient", "QELLookup", "QELTexture", "QELFresnelSchlick", "QELNoise",
                                      "QELPassthrough", "QELBump", "QELNormal"};

// For QELChecker (U) in batch mode this gives "rendernode/marlox/utility:utility/general"; outside
// it, ":swatch/swatchMarloxMaterial" follows. QELFresnel (Uf) gives
// "rendernode/marlox/utility:utility/general:drawdb/shader/surface/QELFresnel:swatch/swatchMarloxMaterial"
// in either mode.
std::string classification(const Row& row, bool batch) {
  const std::string suffix = batch ? "" : kSwatch;
  const std::string draw = std::string("drawdb/shader/surface/") + row.typeName;
  switch (row.code) {
    case Code::S: return kSurface + suffix;
    case Code::V: return "rendernode/marlox/shader/volume:shader/volume";
    case Code::X: return "rendernode/marlox/shader/displacement:shader/disaplacement";
    case Code::U: return kUtility + suffix;
    case Code::T: return "rendernode/marlox/texture/2d:texture/2d" + suffix;
    case Code::Mm:
    case Code::Mb:
    // The parentheses make a std::string first; kSurface + ":" would add two pointers and not
    // compile.
    case Code::Mu: return kSurface + (":" + draw) + kSwatch;
    case Code::Uf: return kUtility + (":" + draw) + kSwatch;
  }
  return std::string();
}

class ShadingNodeRegistration : public PluginTest {
 protected:
  // Returns void because the ASSERT macros need it; a failed one leaves this method at once,
  // skipping the unload below.
  void checkAgainstTheCatalogue(MGlobal::MMayaState mode) {
    std::string error;
    ASSERT_TRUE(load(mode, &error)) << error;
    const bool batch = mode == MGlobal::kBatch;
    const Strings registered = pluginNodeTypes();
    // Keeps the QEL types except five that have no row in the catalogue. Another QEL type without
    // a row must be excluded here too, or the comparison with expected fails.
    Strings shading;
    for (const std::string& type : registered)
      if (type.rfind("QEL", 0) == 0 && type != "QELIBL" && type != "QELSky" && type != "QELIES" &&
          type != "QELEnvLight" && type != "QELRenderPass")
        shading.push_back(type);

    Strings expected;
    for (const Row& row : kCatalogue) {
      const bool built = kBuilt.count(row.typeName) > 0;
      if (built) expected.push_back(row.typeName);
      const Strings classes = mel(std::string("getClassification ") + row.typeName).asStringArray();
      if (!built) {
        EXPECT_TRUE(classes.empty()) << row.typeName;
        continue;
      }
      // The host returns one element holding the whole colon-joined string, not one element per
      // classification.
      EXPECT_EQ(classes, Strings{classification(row, batch)}) << row.typeName;
      // Uses the name createNode returns, which may differ from the type name, for both the lookup
      // and the delete.
      const std::string made = mel(std::string("createNode ") + row.typeName).asString();
      MSelectionList list;
      MObject node;
      ASSERT_TRUE(list.add(made.c_str()) && list.getDependNode(0, node));
      EXPECT_EQ(MFnDependencyNode(node).typeId().id(), row.id) << row.typeName;
      mel("delete " + made);
    }
    EXPECT_EQ(shading, expected);  // the catalogue's order, after the other node types
    // Guards the next line: with fewer types than expected, end() minus the size would point
    // before the first element.
    ASSERT_GE(registered.size(), expected.size());
    // Stricter than the comparison above, which skips filtered types: the shading nodes must be
    // the very last registered, with nothing in between. With 30 types registered and 21 expected,
    // the comparison starts at index 9.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), registered.end() - static_cast<long>(expected.size())));

    ASSERT_TRUE(unload());
    EXPECT_TRUE(session().leaks().empty());
  }
};

}  // namespace

TEST_F(ShadingNodeRegistration, InBatchMode) { checkAgainstTheCatalogue(MGlobal::kBatch); }

TEST_F(ShadingNodeRegistration, OutsideBatchMode) { checkAgainstTheCatalogue(MGlobal::kInteractive); }
