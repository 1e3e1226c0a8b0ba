// Lights, cameras and image planes of the host: the startup cameras, the
// commands that make and aim them, their function sets, views looking
// through cameras, generic nodes of plug-ins that are not here, and
// rotations in world space.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <maya/M3dView.h>
#include <maya/MColor.h>
#include <maya/MFnAmbientLight.h>
#include <maya/MFnAreaLight.h>
#include <maya/MFnCamera.h>
#include <maya/MFnDirectionalLight.h>
#include <maya/MFnPointLight.h>
#include <maya/MFnSpotLight.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>
#include <maya/MTransformationMatrix.h>
#include <mayahost/Testing.h>
#include <mayahost/Ui.h>

#include "HostFixture.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Resolves a name to a DAG path. If the name is unknown the path stays empty, and the function set
// or check that receives it has to show the problem.
MDagPath pathOf(const std::string& name) {
  MSelectionList l;
  MDagPath p;
  if (l.add(name.c_str())) l.getDagPath(0, p);
  return p;
}

// The same lookup for a node object, which also works for nodes outside the DAG such as
// vraySettings.
MObject nodeOf(const std::string& name) {
  MSelectionList l;
  MObject o;
  if (l.add(name.c_str())) l.getDependNode(0, o);
  return o;
}

}  // namespace

// Adds scene files to the fixture. The scratch folder is made by the first openScene and shared by
// later calls within one test, and TearDown deletes it before the session is reset.
class LightsCamerasTest : public HostTest {
 protected:
  // dir_ is empty in tests that opened no scene, and then there is nothing to remove. The base
  // version must still be called, as it resets the session.
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
    HostTest::TearDown();
  }

  // Opens a scene file of the given statements.
  void openScene(const std::string& statements) {
    if (dir_.empty()) dir_ = makeScratchFolder("lights-");
    const fs::path file = dir_ / "scene.ma";
    // The stream is a temporary, so it is closed and its content written out at the end of this
    // statement, before the file command reads it.
    std::ofstream(file) << "//Maya ASCII 2017 scene\nrequires maya \"2017\";\ncurrentUnit -l centimeter -a degree;\n"
                        << statements << "\n";
    mel("file -f -o \"" + file.string() + "\"");
  }

  // Empty until openScene needs a folder; TearDown relies on that.
  fs::path dir_;
};

TEST_F(LightsCamerasTest, TheStartupCamerasLookAsInANewScene) {
  MFnCamera persp(pathOf("perspShape"));
  EXPECT_FALSE(persp.isOrtho());
  // The eye is the camera's position and tested tightly. The centre of interest lies about 44.8
  // units further along the view, the length of (28, 21, 28), so small rounding in the angles
  // grows and its tolerance is wider.
  EXPECT_TRUE(persp.eyePoint(MSpace::kWorld).isEquivalent(MPoint(28, 21, 28), 1e-9));
  // Its centre of interest is the origin.
  EXPECT_TRUE(persp.centerOfInterestPoint(MSpace::kWorld).isEquivalent(MPoint(0, 0, 0), 1e-3))
      << persp.centerOfInterestPoint(MSpace::kWorld);
  EXPECT_EQ(persp.focalLength(), 35.0);
  EXPECT_EQ(persp.filmFit(), MFnCamera::kFillFilmFit);
  EXPECT_NEAR(persp.horizontalFilmAperture(), 1.41732, 1e-12);
  EXPECT_NEAR(persp.aspectRatio(), 1.5, 1e-9);
  EXPECT_EQ(persp.fStop(), 5.6);
  EXPECT_EQ(persp.overscan(), 1.0);
  // The function set speaks radians: 144 degrees is about 2.513.
  EXPECT_NEAR(persp.shutterAngle(), 144 * kPi / 180, 1e-12);
  // The orthographic ones look along their axes.
  const struct {
    const char* name;
    // Expected view in world space. An unrotated camera looks down -Z, so front needs no turn,
    // while top looks down -Y and side down -X.
    MVector view;
  } ortho[] = {{"topShape", {0, -1, 0}}, {"frontShape", {0, 0, -1}}, {"sideShape", {-1, 0, 0}}};
  for (const auto& o : ortho) {
    MFnCamera cam(pathOf(o.name));
    EXPECT_TRUE(cam.isOrtho()) << o.name;
    EXPECT_EQ(cam.orthoWidth(), 30.0);
    EXPECT_TRUE(cam.viewDirection(MSpace::kWorld).isEquivalent(o.view, 1e-9)) << o.name;
  }
  // Hidden, as the host makes them.
  EXPECT_EQ(mel("getAttr persp.visibility").asInt(), 0);
  EXPECT_EQ(mel("getAttr perspShape.imageName").asString(), "persp");
}

TEST_F(LightsCamerasTest, CamerasAreMadeSetAndAimedByTheCameraCommand) {
  // Gives back the transform and the shape, in that order; the lens flags are checked on the
  // shape.
  auto made = mel("camera -n shot -fl 50 -hfa 1 -vfa 0.5 -ovr 1.1 -dof 1 -fs 2.8 -fd 250 -ff vertical").asStringArray();
  EXPECT_EQ(made, (std::vector<std::string>{"shot", "shotShape"}));
  MFnCamera cam(pathOf("shotShape"));
  EXPECT_EQ(cam.focalLength(), 50.0);
  // Horizontal over vertical aperture: 1 / 0.5 = 2.
  EXPECT_EQ(cam.aspectRatio(), 2.0);
  EXPECT_EQ(cam.overscan(), 1.1);
  EXPECT_TRUE(cam.isDepthOfField());
  EXPECT_EQ(cam.fStop(), 2.8);
  EXPECT_EQ(cam.focusDistance(), 250.0);
  EXPECT_EQ(cam.filmFit(), MFnCamera::kVerticalFilmFit);
  // The transform's name will do; the query is answered from the camera shape below it.
  EXPECT_EQ(mel("camera -q -ff shot").asString(), "vertical");
  // The aperture is in inches and the focal length in millimetres, hence 25.4. Half the width over
  // the focal length is 12.7 / 50 = 0.254, which gives about 0.497 radians, or 28.5 degrees.
  EXPECT_NEAR(cam.horizontalFieldOfView(), 2 * std::atan(25.4 / 2 / 50), 1e-12);

  // Aimed from (0, 0, 10) at (10, 0, 10): it looks down +X, up stays +Y.
  mel("camera -e -p 0 0 10 -wci 10 0 10 shot");
  cam.setObject(pathOf("shotShape"));
  EXPECT_TRUE(cam.viewDirection(MSpace::kWorld).isEquivalent(MVector(1, 0, 0), 1e-9));
  EXPECT_TRUE(cam.upDirection(MSpace::kWorld).isEquivalent(MVector(0, 1, 0), 1e-9));
  // The distance from (0, 0, 10) to (10, 0, 10), set by aiming.
  EXPECT_NEAR(cam.centerOfInterest(), 10, 1e-12);
  // At rest the view is -Z, and -90 degrees about Y turns it to +X.
  EXPECT_NEAR(mel("getAttr shot.rotateY").asFloat(), -90, 1e-9);  // degrees in MEL
  EXPECT_EQ(mel("camera -q -p shot").asFloatArray(), (std::vector<double>{0, 0, 10}));
  // Straight down, with the up vector along the view.
  mel("camera -e -p 0 10 0 -wci 0 0 0 shot");
  cam.setObject(pathOf("shotShape"));
  // The view is parallel to the usual up vector here, so up cannot be derived from it in the
  // ordinary way; just the direction is checked.
  EXPECT_TRUE(cam.viewDirection(MSpace::kWorld).isEquivalent(MVector(0, -1, 0), 1e-9));
  // With position and interest equal there is no direction to aim in, so the command must fail.
  EXPECT_NE(melError("camera -e -p 0 0 0 -wci 0 0 0 shot").find("at the point"), std::string::npos);
  EXPECT_NE(melError("camera -e -ff sideways shot").find("Invalid film fit"), std::string::npos);
  EXPECT_NE(melError("camera -q -fl persp.translateX").find("No object"), std::string::npos);
}

TEST_F(LightsCamerasTest, LightCommandsAndFunctionSets) {
  // Light commands return the shape's name alone, unlike camera, which returns a pair.
  EXPECT_EQ(mel("pointLight -i 2 -rgb 1 0.5 0 -d 2").asString(), "pointLightShape1");
  MFnPointLight point(pathOf("pointLightShape1"));
  EXPECT_EQ(point.intensity(), 2.0f);
  EXPECT_EQ(point.color(), MColor(1, 0.5f, 0));
  EXPECT_EQ(point.decayRate(), 2);
  EXPECT_EQ(mel("listRelatives -p pointLightShape1").asStringArray(), std::vector<std::string>{"pointLight1"});

  // Cone and penumbra are spoken in degrees and read in radians.
  EXPECT_EQ(mel("spotLight -n spot -ca 60 -p -5 -pos 1 2 3 -rot -90 0 0").asString(), "spotShape");
  MFnSpotLight spot(pathOf("spotShape"));
  // 60 degrees is pi / 3, and the penumbra's -5 degrees is -pi / 36.
  EXPECT_NEAR(spot.coneAngle(), kPi / 3, 1e-12);
  EXPECT_NEAR(spot.penumbraAngle(), -kPi / 36, 1e-12);
  EXPECT_NEAR(mel("spotLight -q -ca spot").asFloat(), 60, 1e-9);
  // Carrying the origin through the shape's full matrix gives the light's world position. The -90
  // degree rotation turns the light about that point without moving it.
  EXPECT_TRUE((MPoint::origin * pathOf("spotShape").inclusiveMatrix()).isEquivalent(MPoint(1, 2, 3), 1e-12));
  ASSERT_TRUE(spot.setConeAngle(kPi / 2));
  // Set as pi / 2 through the function set and read back by MEL as 90, so the conversion holds in
  // both directions.
  EXPECT_NEAR(mel("getAttr spotShape.coneAngle").asFloat(), 90, 1e-9);
  mel("spotLight -e -i 3 spot");
  // The function set was attached before the edit and still sees the new intensity, because it
  // reads from the node.
  EXPECT_EQ(spot.intensity(), 3.0f);

  EXPECT_EQ(mel("directionalLight").asString(), "directionalLightShape1");
  EXPECT_TRUE(MFnDirectionalLight(nodeOf("directionalLightShape1")).hasObj(MFn::kDirectionalLight));
  EXPECT_EQ(mel("ambientLight -ambientShade 0.2").asString(), "ambientLightShape1");
  EXPECT_FLOAT_EQ(MFnAmbientLight(nodeOf("ambientLightShape1")).ambientShade(), 0.2f);
  // An area light through shadingNode: its transform comes back.
  EXPECT_EQ(mel("shadingNode -asLight areaLight -n panel").asString(), "panel");
  MStatus status;
  // shadingNode returned the transform, panel; the light itself is the shape named after it.
  MFnAreaLight area(nodeOf("panelShape"), &status);
  EXPECT_TRUE(status);
  EXPECT_EQ(area.color(), MColor(1, 1, 1));
  // The function sets refuse other kinds.
  MFnSpotLight notSpot(nodeOf("panelShape"), &status);
  EXPECT_FALSE(status);
  // lambert is a valid type under -asShader, so the refusal below comes from the -asLight flag.
  EXPECT_EQ(mel("shadingNode -asShader lambert -n mat").asString(), "mat");
  EXPECT_NE(melError("shadingNode -asLight lambert").find("not a light"), std::string::npos);
  EXPECT_NE(melError("shadingNode -asLight light").find("not a light"), std::string::npos);  // abstract
}

TEST_F(LightsCamerasTest, ImagePlanesHangOnTheirCamerasAndViewsLookThroughCameras) {
  EXPECT_EQ(mel("imagePlane -c perspShape -fn \"back.png\"").asStringArray(),
            (std::vector<std::string>{"imagePlane1", "imagePlaneShape1"}));
  // Given the transform this time instead of the shape. The connection to perspShape.imagePlane[1]
  // below shows that it was resolved to the camera shape.
  mel("imagePlane -c persp -n second");
  // A plane's message attribute is connected to the next free element of the camera's imagePlane
  // array: 0 for the first plane, 1 for the second.
  EXPECT_EQ(mel("listConnections -p 1 imagePlaneShape1.message").asStringArray(),
            std::vector<std::string>{"perspShape.imagePlane[0]"});
  EXPECT_EQ(mel("listConnections -p 1 secondShape.message").asStringArray(),
            std::vector<std::string>{"perspShape.imagePlane[1]"});
  EXPECT_EQ(mel("imagePlane -q -camera imagePlaneShape1").asStringArray(), std::vector<std::string>{"perspShape"});
  // The plane's transform is parented under the camera's transform, so it moves with the camera.
  EXPECT_EQ(pathOf("imagePlaneShape1").fullPathName(), "|persp|imagePlane1|imagePlaneShape1");
  EXPECT_EQ(mel("getAttr imagePlaneShape1.imageName").asString(), "back.png");
  EXPECT_EQ(mel("getAttr imagePlaneShape1.fit").asInt(), 1);
  EXPECT_EQ(mel("getAttr imagePlaneShape1.colorSpace").asString(), "sRGB");
  EXPECT_NE(melError("imagePlane -c lambert1").find("not a camera"), std::string::npos);

  // Views look through persp until told otherwise.
  EXPECT_NE(melError("lookThru top").find("no model panel"), std::string::npos);
  mayahost::addModelPanel("modelPanel4");
  M3dView view;
  ASSERT_TRUE(M3dView::getM3dViewFromModelPanel("modelPanel4", view));
  MDagPath camera;
  ASSERT_TRUE(view.getCamera(camera));
  EXPECT_EQ(camera.partialPathName(), "perspShape");
  // No panel is named, so the one panel there is gets the camera.
  mel("lookThru topShape");
  // MEL answers with the transform although the shape was given, while getCamera returns the path
  // to the shape.
  EXPECT_EQ(mel("lookThru -q").asString(), "top");
  ASSERT_TRUE(view.getCamera(camera));
  EXPECT_EQ(camera.partialPathName(), "topShape");
  // Set through the view and read through MEL: both work on the same panel.
  ASSERT_TRUE(view.setCamera(pathOf("sideShape")));
  EXPECT_EQ(mel("lookThru -q modelPanel4").asString(), "side");
  EXPECT_NE(melError("lookThru lambert1").find("not a camera"), std::string::npos);
}

TEST_F(LightsCamerasTest, GenericNodesKeepTypedAttributesFromSceneFiles) {
  // The types must be defined before the scene is opened, because createNode refuses a type it
  // does not know.
  ASSERT_TRUE(mayahost::testing::defineGenericNodeType("VRayLightRectShape", MFn::kPluginLocatorNode));
  ASSERT_TRUE(mayahost::testing::defineGenericNodeType("VRaySettingsNode", MFn::kPluginDependNode));
  // Refused in turn: a type that is already defined, a name the host itself uses, and a kind that
  // is not one of the plug-in kinds.
  EXPECT_FALSE(mayahost::testing::defineGenericNodeType("VRaySettingsNode", MFn::kPluginDependNode));
  EXPECT_FALSE(mayahost::testing::defineGenericNodeType("mesh", MFn::kPluginDependNode));
  EXPECT_FALSE(mayahost::testing::defineGenericNodeType("Other", MFn::kMesh));
  openScene(
      "createNode transform -n \"rect\";\n"
      "createNode VRayLightRectShape -n \"rectShape\" -p \"rect\";\n"
      "\tsetAttr \".uSize\" 2;\n\tsetAttr \".invisible\" yes;\n"
      "\tsetAttr \".lightColor\" -type \"float3\" 1 0.5 0.25;\n"
      "\tsetAttr \".offset\" -type \"double3\" 1 2 3;\n"
      "\tsetAttr \".label\" -type \"string\" \"key\";\n"
      "createNode VRaySettingsNode -n \"vraySettings\";\n"
      "connectAttr \"lambert1.oc\" \"rectShape.rectTex\";\n");
  // Reading a file may report problems in the log and carry on, so the log is searched as well.
  EXPECT_EQ(session().logText().find("Unrecognized"), std::string::npos) << session().logText();
  MFnDependencyNode rect(nodeOf("rectShape"));
  EXPECT_EQ(rect.typeName(), "VRayLightRectShape");
  EXPECT_TRUE(nodeOf("rectShape").hasFn(MFn::kPluginLocatorNode));
  EXPECT_EQ(MFnDependencyNode(nodeOf("vraySettings")).typeName(), "VRaySettingsNode");
  EXPECT_EQ(rect.findPlug("uSize", true).asFloat(), 2.0f);
  EXPECT_TRUE(rect.findPlug("invisible", true).asBool());
  MPlug color = rect.findPlug("lightColor", true);
  // These attributes were not declared with the type; the -type float3 value in the file gave
  // lightColor its three children.
  ASSERT_EQ(color.numChildren(), 3u);
  EXPECT_EQ(color.child(1).asFloat(), 0.5f);
  // The triple named as a colour has children ending in R, G and B, and offset has X, Y and Z.
  // These are the third components, 0.25 and 3.
  EXPECT_EQ(rect.findPlug("lightColorB", true).asFloat(), 0.25f);
  EXPECT_EQ(rect.findPlug("offsetZ", true).asDouble(), 3.0);
  EXPECT_EQ(rect.findPlug("label", true).asString(), "key");
  MPlugArray sources;
  // Asks for the plugs that feed rectTex. The file's short name oc comes back as outColor.
  rect.findPlug("rectTex", true).connectedTo(sources, true, false);
  ASSERT_EQ(sources.length(), 1u);
  EXPECT_EQ(sources[0].name(), "lambert1.outColor");
  // addAttr works on them as on any node; a reset forgets the types.
  mel("addAttr -ln units -at long rectShape; setAttr rectShape.units 3");
  EXPECT_EQ(rect.findPlug("units", true).asInt(), 3);
  // Drops the scene along with the generic types, so creating one afterwards fails as for an
  // unknown name.
  session().reset();
  EXPECT_NE(melError("createNode VRayLightRectShape").find("Unknown object type"), std::string::npos);
}

TEST_F(LightsCamerasTest, ARotationInWorldSpaceKeepsTheTranslation) {
  MTransformationMatrix placed;
  placed.setTranslation(MVector(1, 2, 3), MSpace::kTransform);
  // Radians about X, so the matrix starts out tilted and the order of the two rotations is
  // exercised with a translation in place.
  const double tilt[3] = {0.3, 0, 0};
  placed.setRotation(tilt, MTransformationMatrix::kXYZ);
  MTransformationMatrix turned(placed.asMatrix());
  // A world-space rotation is applied after the existing one. Applied to the whole matrix it would
  // also swing the point (1, 2, 3) around the origin, which the next check rules out.
  turned.rotateBy(MEulerRotation(kPi / 2, 0, 0), MSpace::kWorld);
  EXPECT_TRUE(turned.getTranslation(MSpace::kWorld).isEquivalent(MVector(1, 2, 3), 1e-12));
  // The axes turn in place: the tilted +Y, (0, cos, sin), a quarter turn on about X.
  const MMatrix m = turned.asMatrix();
  // An MVector is a direction, so the matrix turns it without adding the translation; the MPoint
  // below does pick it up.
  const MVector y = MVector(0, 1, 0) * m;
  // The quarter turn takes Y to Z and Z to -Y, so (0, 0.955, 0.296) becomes (0, -0.296, 0.955).
  EXPECT_TRUE(y.isEquivalent(MVector(0, -std::sin(0.3), std::cos(0.3)), 1e-12)) << y;
  EXPECT_TRUE((MPoint::origin * m).isEquivalent(MPoint(1, 2, 3), 1e-12));
}
