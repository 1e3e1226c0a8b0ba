// Animation curves drive attributes by time: reads in a timed context
// evaluate at that time, and a change of the current time dirties what the
// curves drive and moves the transforms.
#include <string>
#include <vector>

#include <maya/MAnimControl.h>
#include <maya/MDGContext.h>
#include <maya/MDagMessage.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MMatrix.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include "HostFixture.h"

namespace {

std::vector<std::string> events;

MObject nodeNamed(const char* name) {
  MSelectionList l;
  l.add(name);
  MObject o;
  l.getDependNode(0, o);
  return o;
}

// The world matrix of the node's first instance, read in a context.
MMatrix worldMatrixAt(const char* node, const MDGContext& context) {
  MPlug wm = MFnDependencyNode(nodeNamed(node)).findPlug("worldMatrix").elementByLogicalIndex(0);
  MObject data;
  EXPECT_TRUE(wm.getValue(data, context));
  return MFnMatrixData(data).matrix();
}

void onMatrix(MObject& transform, MDagMessage::MatrixModifiedFlags& flags, void*) {
  events.push_back("matrix " + std::string(MFnDependencyNode(transform).name().asChar()) +
                   ((flags & MDagMessage::kTranslateX) ? " tx" : ""));
}

void onDirty(MObject& node, void*) { events.push_back("dirty " + std::string(MFnDependencyNode(node).name().asChar())); }

}  // namespace

class AnimationTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // t.translateX goes from 0 at frame 1 to 23 at frame 24; a locator rides below.
    mel("createNode transform -n t; createNode locator -n loc -p t; createNode animCurveTL -n t_translateX;"
        "setAttr t_translateX.ktv[0].kt 1; setAttr t_translateX.ktv[0].kv 0;"
        "setAttr t_translateX.ktv[1].kt 24; setAttr t_translateX.ktv[1].kv 23;"
        "connectAttr t_translateX.output t.translateX");
  }
};

TEST_F(AnimationTest, ReadsEvaluateAtTheContextsTime) {
  EXPECT_TRUE(nodeNamed("t_translateX").hasFn(MFn::kAnimCurve));
  EXPECT_TRUE(nodeNamed("t_translateX").hasFn(MFn::kAnimCurveTimeToDistance));
  EXPECT_EQ(mel("getAttr t.translateX").asFloat(), 0.0);  // at the current frame 1
  EXPECT_DOUBLE_EQ(worldMatrixAt("loc", MDGContext(MTime(12.0, MTime::kFilm)))[3][0], 11.0);
  EXPECT_DOUBLE_EQ(worldMatrixAt("loc", MDGContext(MTime(0.5, MTime::kSeconds)))[3][0], 11.0);
  EXPECT_DOUBLE_EQ(worldMatrixAt("loc", MDGContext::fsNormal)[3][0], 0.0);
  double tx = -1;
  MPlug plug = MFnDependencyNode(nodeNamed("t")).findPlug("translateX");
  ASSERT_TRUE(plug.getValue(tx, MDGContext(MTime(2.0, MTime::kFilm))));
  EXPECT_DOUBLE_EQ(tx, 1.0);
  // The read in a context leaves the normal one as it was.
  EXPECT_DOUBLE_EQ(plug.asDouble(), 0.0);

  struct Case {
    const char* setup;
    double frame;
    double value;
  };
  const Case cases[] = {
      {"", -5, 0},                                   // constant before the first key
      {"", 30, 23},                                  // and after the last
      {"setAttr t_translateX.postInfinity 1", 30, 29},  // linear after the last
      {"setAttr t_translateX.preInfinity 1", -1, -2},   // linear before the first
      {"setAttr t_translateX.kot[0] 5", 12, 0},         // a step holds the first key
      {"setAttr t_translateX.kot[0] 10", 12, 23},       // a step to the next key
      {"setAttr t_translateX.kot[0] 2", 12, 11},        // linear again
  };
  for (const Case& c : cases) {
    if (*c.setup) mel(c.setup);
    ASSERT_TRUE(plug.getValue(tx, MDGContext(MTime(c.frame, MTime::kFilm))));
    EXPECT_DOUBLE_EQ(tx, c.value) << c.setup << " at " << c.frame;
  }
}

TEST_F(AnimationTest, ChangingTheTimeMovesWhatCurvesDrive) {
  MSelectionList l;
  l.add("|t|loc");
  MDagPath loc;
  ASSERT_TRUE(l.getDagPath(0, loc));
  MDagMessage::addWorldMatrixModifiedCallback(loc, onMatrix);
  MObject t = nodeNamed("t");
  MNodeMessage::addNodeDirtyCallback(t, onDirty);
  events.clear();
  ASSERT_TRUE(MAnimControl::setCurrentTime(MTime(5.0, MTime::kFilm)));
  EXPECT_EQ(events, (std::vector<std::string>{"dirty t", "matrix t tx"}));
  EXPECT_DOUBLE_EQ(loc.inclusiveMatrix()[3][0], 4.0);
  events.clear();
  MAnimControl::setCurrentTime(MTime(5.0, MTime::kFilm));  // no change, no message
  EXPECT_TRUE(events.empty());
  mel("currentTime 24");
  EXPECT_EQ(events, (std::vector<std::string>{"dirty t", "matrix t tx"}));
  EXPECT_EQ(mel("getAttr t.tx").asFloat(), 23.0);
  // A curve driven by another input does not follow the time.
  mel("createNode network -n driver; addAttr -ln x -at double driver; connectAttr driver.x t_translateX.input;"
      "setAttr driver.x 12");
  EXPECT_EQ(mel("getAttr t.tx").asFloat(), 11.0);
  events.clear();
  mel("currentTime 2");
  EXPECT_TRUE(events.empty());
}
