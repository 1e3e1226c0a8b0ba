// The Viewport 2.0 shading node override of the Fresnel node, drawn through
// the host's shading node overrides: the sampler-info fragment, no mappings
// or parameters, the facing ratio on every connection out of the node, and
// no rebuilds.
#include <string>
#include <vector>

#include <maya/MDrawRegistry.h>
#include <mayahost/ShadingViewport.h>

#include "NodesFixture.h"
#include "nodes/ShadingNodeCatalogue.h"
#include "shell/Registrations.h"

class FresnelShadingOverrideTest : public NodesTest {
 protected:
  void SetUp() override {
    NodesTest::SetUp();
    const Galvor::ShadingNodeEntry* row = Galvor::findShadingNode("QELFresnel");
    const DrawClassification* draw = drawClassificationOf("QELFresnel");
    ASSERT_TRUE(row && draw && row->shadingOverride);
    ASSERT_TRUE(MHWRender::MDrawRegistry::registerShadingNodeOverrideCreator(draw->classification,
                                                                             draw->registrantId, row->shadingOverride));
  }
  void TearDown() override {
    mayahost::releaseShadingNodeOverrides();
    const DrawClassification* draw = drawClassificationOf("QELFresnel");
    MHWRender::MDrawRegistry::deregisterShadingNodeOverrideCreator(draw->classification, draw->registrantId);
    NodesTest::TearDown();
  }
};

TEST_F(FresnelShadingOverrideTest, DrawsTheFacingRatioWhateverItsIor) {
  mel("createNode QELFresnel -n f; createNode QELBlendMaterial -n b; createNode QELMaterial -n m;"
      "connectAttr f.out b.weight; connectAttr f.out m.roughness");
  mayahost::ShadingDraw d = mayahost::drawShadingNodeOverride("f");
  ASSERT_TRUE(d.drawn);
  EXPECT_FALSE(d.surface);
  EXPECT_EQ(d.fragment, "mayaSamplerInfo");
  EXPECT_EQ(d.drawApis, 7);
  EXPECT_TRUE(d.allowConnections);
  // Nothing of the node reaches the fragment: no mapping, no parameter set.
  EXPECT_TRUE(d.mappings.empty());
  EXPECT_TRUE(d.parameters.empty());
  EXPECT_FALSE(d.transparent);
  // Every connection out of the node takes the facing ratio.
  ASSERT_EQ(d.connections.size(), 2u);
  for (const mayahost::ShadingConnection& c : d.connections) {
    SCOPED_TRACE(c.destination);
    EXPECT_EQ(c.source, "f.out");
    EXPECT_EQ(c.output, "facingRatio");
  }
  EXPECT_NE(d.connections[0].destination, d.connections[1].destination);

  // No attribute rebuilds the fragment, and the index of refraction changes
  // nothing in the viewport.
  mel("setAttr f.ior 4; setAttr f.normalMap 0 0 1; setAttr f.inVec 1 0 0");
  d = mayahost::drawShadingNodeOverride("f");
  ASSERT_TRUE(d.drawn);
  EXPECT_FALSE(d.rebuilt);
  EXPECT_EQ(d.builds, 1);
  EXPECT_TRUE(d.parameters.empty());
  ASSERT_EQ(d.connections.size(), 2u);
  EXPECT_EQ(d.connections[0].output, "facingRatio");
}

TEST_F(FresnelShadingOverrideTest, TheSchlickNodeHasNoOverride) {
  mel("createNode QELFresnelSchlick -n s");
  EXPECT_FALSE(mayahost::drawShadingNodeOverride("s").drawn);
}
