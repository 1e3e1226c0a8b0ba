// A shading node whose translation throws: the swatch's preparation fails,
// is reported in the Script Editor and finishes the swatch; nothing reaches
// the host, and the shared scene is free for the next swatch.
#include <string>

#include <gtest/gtest.h>

#include <maya/MFnPlugin.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>
#include <mayahost/Swatches.h>

#include "SwatchFixture.h"
#include "context/Scope.h"
#include "context/ShadingNode.h"
#include "shell/Registrations.h"
#include "wrapper/MarloxException.h"

namespace {

// The smallest node that gets as far as translation: it adds no attributes, and its getShader
// throws as soon as it is asked for the material.
class ThrowingMaterial : public Galvor::ShaderNode {
 public:
  static void* creator() { return new ThrowingMaterial; }
  static MStatus initialize() { return MS::kSuccess; }
  mxo::Shader getShader(Galvor::Scope&) override { throw MarloxException(-1, "the material cannot be built"); }
};

}  // namespace

TEST_F(SwatchTest, AFailingPreparationIsReportedAndFinishesTheSwatch) {
  MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
  MFnPlugin plugin(pluginObject);
  // The suffix ties the node type to the plug-in's swatch renderer; with "shader/surface" alone
  // the request would not exercise its preparation.
  const MString classification = MString("shader/surface") + NodeClassifications::swatchSuffix;
  ASSERT_TRUE(plugin.registerNode("testThrowingMaterial", MTypeId(0x7f0a1), &ThrowingMaterial::creator,
                                  &ThrowingMaterial::initialize, MPxNode::kDependNode, &classification));
  create("testThrowingMaterial", "broken");
  const int id = request("broken", 16);
  ASSERT_TRUE(runAll());
  // Failure still counts as Finished, and the single iteration shows that the preparation is not
  // tried again.
  EXPECT_EQ(mayahost::swatchState(id), mayahost::SwatchState::Finished) << mayahost::swatchFailure(id);
  EXPECT_EQ(mayahost::swatchIterations(id), 1);
  bool reported = false;
  // Both texts must stand in the same error line, so the exception's message has to arrive
  // together with the general notice.
  for (const std::string& line : errors())
    reported = reported || (line.find("Swatch preparation failed") != std::string::npos &&
                            line.find("the material cannot be built") != std::string::npos);
  EXPECT_TRUE(reported);

  // An ordinary material follows in the same session. Were the failed swatch still holding the
  // shared scene, this one would stay pending until runAll gives up.
  create("QELMaterial", "fine");
  const int next = request("fine", 16);
  ASSERT_TRUE(runAll());
  EXPECT_EQ(mayahost::swatchState(next), mayahost::SwatchState::Finished);
}
