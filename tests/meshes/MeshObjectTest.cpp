// Mesh objects: geometry extracted again only when needed, volume-only
// groups, emissive groups as light sources, transforms and motion (a
// 350-degree turn), hidden meshes, portal membership and the displacement
// resolution table.
#include <cmath>
#include <string>
#include <vector>

#include <mayahost/Session.h>

#include <TolvanePelorin/qel.h>

#include "MeshFixture.h"
#include "context/MarloxEnvLight.h"
#include "context/MarloxSky.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The renderer node type of what a shape links to; -1 for no link.
int linkedType(const qeltest::Object& shape, const char* link) {
  auto it = shape.links.find(link);
  if (it == shape.links.end() || !it->second) return -1;
  qeltest::Object node;
  return qeltest::object(it->second, &node) ? static_cast<int>(node.type) : -1;
}

std::vector<float> param(const qeltest::Object& o, const char* name) {
  auto it = o.params.find(name);
  return it == o.params.end() ? std::vector<float>() : it->second.f;
}

}  // namespace

using MeshObjectTest = MeshTest;

TEST_F(MeshObjectTest, GeometryIsExtractedAgainOnlyWhenTheNodeChanged) {
  mel("polyCube -n box");
  build();
  ASSERT_TRUE(update());
  MarloxMesh* box = meshOf("boxShape");
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->getElements().size(), 1u);
  const void* first = box->getElements()[0].shape.getHandle();
  const std::size_t made = qeltest::callCount("qelContextCreateMeshEx");
  // Moved: the same renderer mesh, its transform set again in renderer units.
  const std::size_t transforms = qeltest::callCount("qelShapeSetTransform");
  mel("setAttr box.translateX 300");
  EXPECT_FALSE(box->isMeshDirty());
  ASSERT_TRUE(update());
  EXPECT_EQ(qeltest::callCount("qelContextCreateMeshEx"), made);
  EXPECT_EQ(box->getElements()[0].shape.getHandle(), first);
  EXPECT_GT(qeltest::callCount("qelShapeSetTransform"), transforms);
  EXPECT_FLOAT_EQ(param(view(box->getElements()[0].shape), "transform")[12], 3.0f);
  // The shape itself changed (its creation node): a new mesh.
  mel("setAttr polyCube1.width 2");
  EXPECT_TRUE(box->isMeshDirty());
  ASSERT_TRUE(update());
  EXPECT_EQ(qeltest::callCount("qelContextCreateMeshEx"), made + 1);
  EXPECT_FALSE(qeltest::isLive(first));

  // Two shading groups: extracted at every refresh, whatever marked it.
  material("a", 1);
  material("b", 1);
  mel("sets -e -fe aSG boxShape.f[0:2]; sets -e -fe bSG boxShape.f[3:5]");
  ASSERT_TRUE(update());
  ASSERT_EQ(box->getElements().size(), 2u);
  EXPECT_EQ(box->getElements()[1].shadingEngine, node("bSG"));
  const std::size_t twice = qeltest::callCount("qelContextCreateMeshEx");
  mel("setAttr box.translateY 1");
  ASSERT_TRUE(update());
  EXPECT_EQ(qeltest::callCount("qelContextCreateMeshEx"), twice + 2);
  EXPECT_EQ(sceneShapes().size(), 2u);
}

TEST_F(MeshObjectTest, VolumesGetASurfaceTheyCanBeSeenThrough) {
  struct Case {
    const char* name;
    int surfaceType, volumeType;
    bool volumeIsSurface;
    bool ownVolumeShader;  // a second material on the shading group's "volumeShader"
    int surface, volume;   // the node types the shape links to
  };
  const Case cases[] = {
      {"plain surface", 1, -1, false, false, 1, -1},
      {"volume of the surface material only", -1, 29, false, false, 6, 29},
      {"one shader for both", 1, -1, true, false, 6, 1},
      {"the group's own volume beside a surface", 1, -1, false, true, 1, 29},
  };
  for (const Case& c : cases) {
    mayahost::Session::current().newScene();
    mel("polyPlane -sx 1 -sy 1 -n floor");
    material("m", c.surfaceType, c.volumeType, c.volumeIsSurface);
    mel("sets -e -fe mSG floor");
    if (c.ownVolumeShader) {
      material("fog", -1, 29);
      mel("connectAttr -f fog.outColor mSG.volumeShader");
    }
    context = std::make_unique<MarloxContext>();
    build();
    ASSERT_TRUE(update()) << c.name;
    const MeshElement& element = meshOf("floorShape")->getElements().at(0);
    const qeltest::Object shape = view(element.shape);
    EXPECT_EQ(linkedType(shape, "material"), c.surface) << c.name;
    EXPECT_EQ(linkedType(shape, "volumeMaterial"), c.volume) << c.name;
    EXPECT_EQ(element.shader.data()->materialType, c.surface) << c.name;
    context->cleanScene();
  }
}

TEST_F(MeshObjectTest, AnEmissiveGroupMakesTheMeshALightSourceUntilItIsNoMore) {
  mel("polyPlane -sx 1 -sy 1 -n panel");
  material("glow", static_cast<int>(QEL_MATERIAL_NODE_EMISSIVE));
  mel("sets -e -fe glowSG panel");
  build();
  ASSERT_TRUE(update());
  EXPECT_TRUE(meshOf("panelShape")->isLightSource());
  // A shader edit alone: the geometry stays, the shader is translated again.
  const std::size_t made = qeltest::callCount("qelContextCreateMeshEx");
  mel("setAttr glow.surfaceType 1");
  EXPECT_FALSE(meshOf("panelShape")->isMeshDirty());
  ASSERT_TRUE(update());
  EXPECT_FALSE(meshOf("panelShape")->isLightSource());
  EXPECT_EQ(qeltest::callCount("qelContextCreateMeshEx"), made);
  EXPECT_EQ(linkedType(view(meshOf("panelShape")->getElements()[0].shape), "material"), 1);
}

TEST_F(MeshObjectTest, MotionIsZeroWithoutBlurAndATurnGoesTheShortWay) {
  mel("polyCube -n box;"
      "createNode animCurveTA -n spin; setAttr spin.ktv[0].kt 1; setAttr spin.ktv[0].kv 0;"
      "setAttr spin.ktv[1].kt 2; setAttr spin.ktv[1].kv 350; connectAttr spin.output box.rotateY;"
      "createNode animCurveTL -n slide; setAttr slide.ktv[0].kt 1; setAttr slide.ktv[0].kv 0;"
      "setAttr slide.ktv[1].kt 2; setAttr slide.ktv[1].kv 10; connectAttr slide.output box.translateX");
  build();
  ASSERT_TRUE(update());
  qeltest::Object shape = view(meshOf("boxShape")->getElements()[0].shape);
  EXPECT_EQ(param(shape, "linearMotion"), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(param(shape, "angularMotion"), (std::vector<float>{1, 0, 0, 0}));

  context->setMotionBlur(true);
  ASSERT_TRUE(update());
  shape = view(meshOf("boxShape")->getElements()[0].shape);
  // 10 cm in one frame of 1/24 s, in renderer metres: 2.4 m/s.
  const std::vector<float> linear = param(shape, "linearMotion");
  ASSERT_EQ(linear.size(), 3u);
  EXPECT_NEAR(linear[0], 2.4, 1e-5);
  EXPECT_NEAR(linear[1], 0, 1e-6);
  // 350 degrees about Y is -10 degrees (the same turn as 10 about -Y), per
  // second: the axis times the angle.
  const std::vector<float> angular = param(shape, "angularMotion");
  ASSERT_EQ(angular.size(), 4u);
  EXPECT_NEAR(std::fabs(angular[1]), 1.0, 1e-6);
  EXPECT_NEAR(angular[1] * angular[3], -10.0 * kPi / 180.0 * 24.0, 1e-4);
}

TEST_F(MeshObjectTest, AHiddenMeshIsDetachedButKeepsItsShadersTransformAndFlags) {
  mel("polyCube -n box; setAttr box.visibility 0; setAttr boxShape.castsShadows 0; setAttr boxShape.primaryVisibility 0");
  build();
  ASSERT_TRUE(update());
  MarloxMesh* box = meshOf("boxShape");
  EXPECT_FALSE(box->isAttached());
  EXPECT_TRUE(sceneShapes().empty());
  const qeltest::Object shape = view(box->getElements()[0].shape);
  EXPECT_EQ(param(shape, "transform").size(), 16u);
  EXPECT_EQ(shape.params.at("shadow").u, 0u);
  EXPECT_EQ(shape.params.at("visibilityPrimaryOnly").u, 0u);
  EXPECT_TRUE(box->getElements()[0].shadingEngine == node("initialShadingGroup"));
  mel("setAttr box.visibility 1");
  ASSERT_TRUE(update());
  EXPECT_TRUE(box->isAttached());
  EXPECT_EQ(sceneShapes().size(), 1u);
  // clear releases the shapes and the callbacks.
  box->clear();
  EXPECT_TRUE(box->getElements().empty());
  EXPECT_FALSE(box->hasCallbacks());
}

TEST_F(MeshObjectTest, AMeshLeavingThePortalTransformQueuesTheEnvironmentLight) {
  mel("createNode transform -n env; createNode QELEnvLight -n envShape -p env;"
      "createNode transform -n skyRoot; createNode QELSky -n skyShape -p skyRoot; polyCube -n box; parent box env");
  build();
  ASSERT_TRUE(update());
  auto* environment = dynamic_cast<MarloxEnvLight*>(objectOf("envShape"));
  ASSERT_NE(environment, nullptr);
  MarloxMesh* box = meshOf("boxShape");
  ASSERT_NE(box, nullptr);
  // The environment light, as its refresh leaves things, with the cube one
  // of its portals.
  context->setCurrentEnvLight(environment, node("env"));
  box->setPortalOfEnvironment(true);
  auto queued = [&](const MarloxObject* object) {
    for (const auto& o : context->dirtyObjectList())
      if (o.get() == object) return true;
    return false;
  };
  mel("parent -w box");
  box->refresh();
  EXPECT_FALSE(box->isPortalOfEnvironment());
  EXPECT_TRUE(queued(environment));
  ASSERT_TRUE(update());
  // Under it again and not yet a portal: the light is queued to take it.
  context->setCurrentEnvLight(environment, node("env"));
  mel("parent box env");
  box->refresh();
  EXPECT_TRUE(queued(environment));
  ASSERT_TRUE(update());
  // The same for the sky: a portal of it no longer below its transform.
  auto* sky = dynamic_cast<MarloxSky*>(objectOf("skyShape"));
  ASSERT_NE(sky, nullptr);
  context->setCurrentEnvLight(nullptr, MObject());
  context->setCurrentSky(sky, node("skyRoot"));
  box->setPortalOfSky(true);
  box->refresh();
  EXPECT_FALSE(box->isPortalOfSky());
  EXPECT_TRUE(queued(sky));
  context->setCurrentSky(nullptr, MObject());
}

TEST_F(MeshObjectTest, DisplacementComesFromTheGroupOrItsMaterial) {
  mel("polyPlane -sx 2 -sy 2 -n floor");
  material("m", 1);
  mel("sets -e -fe mSG floor");
  displacementNode("d");
  mel("createNode meshTestTexture -n tex; addAttr -ln constant -at bool tex; addAttr -ln outColor -at float3 -uac tex;"
      "connectAttr tex.outColor d.map");
  build();
  ASSERT_TRUE(update());
  MarloxMesh* floor = meshOf("floorShape");
  struct Case {
    const char* edit;
    bool displaced;
    std::vector<float> scale;
    unsigned subdivision, boundary;
    float crease;
  };
  const Case cases[] = {
      {"", false, {}, 0, 0, 0},                                              // none at all
      {"connectAttr d.outColor mSG.displacementShader", true, {0, 1}, 1, 1, 6},  // the group's own
      {"setAttr d.boundary 1; setAttr d.subdivision 3; setAttr d.minHeight -1; setAttr d.maxHeight 2;"
       "setAttr d.creaseWeight 2",
       true, {-1, 2}, 3, 2, 2},
      {"setAttr tex.constant 1", false, {}, 0, 0, 0},  // a constant map displaces nothing
      {"setAttr tex.constant 0; disconnectAttr tex.outColor d.map", false, {}, 0, 0, 0},  // nor does no map
      // The group's displacement is no displacement node: the material's is asked.
      {"connectAttr tex.outColor d.map; createNode lambert -n plain;"
       "connectAttr -f plain.outColor mSG.displacementShader; connectAttr d.message m.displacement",
       true, {-1, 2}, 3, 2, 2},
  };
  for (const Case& c : cases) {
    if (*c.edit) mel(c.edit);
    floor->refresh();
    const qeltest::Object shape = view(floor->getElements()[0].shape);
    const bool linked = shape.links.count("displacementMaterial") && shape.links.at("displacementMaterial");
    EXPECT_EQ(linked, c.displaced) << c.edit;
    if (!c.displaced) continue;
    EXPECT_EQ(linkedType(shape, "displacementMaterial"), static_cast<int>(QEL_MATERIAL_NODE_INPUT_LOOKUP)) << c.edit;
    EXPECT_EQ(param(shape, "displacementScale"), c.scale) << c.edit;
    EXPECT_EQ(shape.params.at("subdivisionFactor").u, c.subdivision) << c.edit;
    EXPECT_EQ(shape.params.at("subdivisionBoundaryInterop").u, c.boundary) << c.edit;
    EXPECT_EQ(param(shape, "subdivisionCreaseWeight"), std::vector<float>{c.crease}) << c.edit;
  }
  EXPECT_TRUE(errors().empty());
}
