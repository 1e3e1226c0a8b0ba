// The node classification strings, in batch mode and outside it, for every
// rule, including the node types that come with later work (their draw
// classifications are already known).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/Registrations.h"

namespace {

// One row of expectations. The fields are borrowed pointers, so the text behind them must outlive
// the row. The second test leaves interactive null because it compares both modes with batch.
struct Case {
  const char* typeName;
  ClassificationRule rule;
  const char* batch;
  const char* interactive;
};

const char* const kSurface = "rendernode/marlox/shader/surface:shader/surface";
const char* const kUtility = "rendernode/marlox/utility:utility/general";

// Joins the swatch part on with a colon, so "drawdb/geometry/MarloxIBL" becomes
// "drawdb/geometry/MarloxIBL:swatch/swatchMarloxMaterial".
std::string suffixed(const char* base) { return std::string(base) + ":swatch/swatchMarloxMaterial"; }

TEST(Classifications, EveryRuleInBatchModeAndOutsideIt) {
  // The suffixed texts need named strings that live as long as the table. A row keeps only the
  // c_str() pointer, which would dangle if it came from a temporary inside the initializer.
  const std::string surface = suffixed(kSurface);
  const std::string utility = suffixed(kUtility);
  const std::string texture = suffixed("rendernode/marlox/texture/2d:texture/2d");
  const std::string ibl = suffixed("drawdb/geometry/MarloxIBL");
  const std::string envLight = suffixed("drawdb/geometry/MarloxEnvLight");
  // Surface, Utility, Texture and LocatorDraw rows differ between the two modes by the suffix.
  // None, Volume, Displacement and RenderPass rows expect the same text twice, which checks that
  // the suffix is not added to them.
  const std::vector<Case> cases = {
      {"TolvanePelorinGlobals", ClassificationRule::None, "", ""},
      {"QELSubsurfaceMaterial", ClassificationRule::Surface, kSurface, surface.c_str()},
      {"QELVolumeMaterial", ClassificationRule::Volume, "rendernode/marlox/shader/volume:shader/volume",
       "rendernode/marlox/shader/volume:shader/volume"},
      {"QELChecker", ClassificationRule::Utility, kUtility, utility.c_str()},
      {"QELTexture", ClassificationRule::Texture, "rendernode/marlox/texture/2d:texture/2d", texture.c_str()},
      // The host's own spelling of the displacement classification.
      {"QELDisplacement", ClassificationRule::Displacement,
       "rendernode/marlox/shader/displacement:shader/disaplacement",
       "rendernode/marlox/shader/displacement:shader/disaplacement"},
      {"QELRenderPass", ClassificationRule::RenderPass, "rendernode/marlox/renderpass", "rendernode/marlox/renderpass"},
      {"QELIBL", ClassificationRule::LocatorDraw, "drawdb/geometry/MarloxIBL", ibl.c_str()},
      {"QELEnvLight", ClassificationRule::LocatorDraw, "drawdb/geometry/MarloxEnvLight", envLight.c_str()},
  };
  for (const Case& c : cases) {
    // Both objects are made anew for each row, so nothing carries over from one rule to the next.
    // A default-constructed one gives the batch strings, and appendSwatchSuffix() is the only
    // difference between the pair.
    NodeClassifications batch;
    NodeClassifications interactive;
    interactive.appendSwatchSuffix();
    EXPECT_EQ(batch.of(c.typeName, c.rule).str(), c.batch) << c.typeName;
    EXPECT_EQ(interactive.of(c.typeName, c.rule).str(), c.interactive) << c.typeName;
  }
}

TEST(Classifications, ShadingOverrideTypesCarryTheSwatchSuffixAlsoInBatchMode) {
  // The expected text has three parts: the base classification of the rule, a draw classification
  // that ends in the type name, and the suffix. QELFresnel starts from the utility base, yet its
  // draw part is still under drawdb/shader/surface.
  const std::vector<Case> cases = {
      {"QELMaterial", ClassificationRule::SurfaceShadingOverride,
       "rendernode/marlox/shader/surface:shader/surface:drawdb/shader/surface/QELMaterial:swatch/swatchMarloxMaterial",
       nullptr},
      {"QELBlendMaterial", ClassificationRule::SurfaceShadingOverride,
       "rendernode/marlox/shader/surface:shader/surface:drawdb/shader/surface/QELBlendMaterial:swatch/"
       "swatchMarloxMaterial",
       nullptr},
      {"QELUberMaterial", ClassificationRule::SurfaceShadingOverride,
       "rendernode/marlox/shader/surface:shader/surface:drawdb/shader/surface/QELUberMaterial:swatch/"
       "swatchMarloxMaterial",
       nullptr},
      {"QELFresnel", ClassificationRule::UtilityShadingOverride,
       "rendernode/marlox/utility:utility/general:drawdb/shader/surface/QELFresnel:swatch/swatchMarloxMaterial",
       nullptr},
  };
  for (const Case& c : cases) {
    NodeClassifications batch;
    NodeClassifications interactive;
    interactive.appendSwatchSuffix();
    // Both checks compare with batch, so these rows must never reach the null interactive field.
    EXPECT_EQ(batch.of(c.typeName, c.rule).str(), c.batch) << c.typeName;
    // The suffix is not appended a second time outside batch mode.
    EXPECT_EQ(interactive.of(c.typeName, c.rule).str(), c.batch) << c.typeName;
  }
}

TEST(Classifications, DrawClassificationsAndRegistrantIds) {
  struct Draw {
    const char* typeName;
    const char* classification;
    const char* registrant;
  };
  // The registrant cannot be worked out from the type name: QELFresnel goes with
  // QELFresnelMaterialRegistrantId, and QELIES with MarloxIESLightNode. That is why each row
  // spells out all three strings.
  const std::vector<Draw> draws = {
      {"QELIBL", "drawdb/geometry/MarloxIBL", "MarloxIBLNode"},
      {"QELSky", "drawdb/geometry/MarloxSkyLocator", "MarloxSkyNode"},
      {"QELIES", "drawdb/geometry/MarloxIESLightLocator", "MarloxIESLightNode"},
      {"QELMaterial", "drawdb/shader/surface/QELMaterial", "QELMaterialRegistrantId"},
      {"QELBlendMaterial", "drawdb/shader/surface/QELBlendMaterial", "QELBlendMaterialRegistrantId"},
      {"QELUberMaterial", "drawdb/shader/surface/QELUberMaterial", "QELUberMaterialRegistrantId"},
      {"QELFresnel", "drawdb/shader/surface/QELFresnel", "QELFresnelMaterialRegistrantId"},
  };
  for (const Draw& d : draws) {
    const DrawClassification* found = drawClassificationOf(d.typeName);
    // This has to stop the test on a null result, since the next lines read through the pointer.
    ASSERT_NE(found, nullptr) << d.typeName;
    // Compares the characters; a plain equality check on two C strings would compare their
    // addresses.
    EXPECT_STREQ(found->classification, d.classification);
    EXPECT_STREQ(found->registrantId, d.registrant);
  }
  // A type without a draw classification gives a null pointer, not a record with empty strings.
  EXPECT_EQ(drawClassificationOf("QELChecker"), nullptr);
}

}  // namespace
