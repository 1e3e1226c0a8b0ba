// Scenes, shapes, lights, images and the subdivision limit.

#include <fstream>
#include <string>
#include <vector>

#include "WrapperTestSupport.h"
#include "wrapper/Image.h"
#include "wrapper/Light.h"
#include "wrapper/MarloxError.h"
#include "wrapper/MaterialSystem.h"
#include "wrapper/Node.h"
#include "wrapper/Scene.h"
#include "wrapper/Shader.h"
#include "wrapper/Value.h"

namespace {

qeltest::Object view(void* h) {
  qeltest::Object v;
  EXPECT_TRUE(qeltest::object(h, &v)) << h;
  return v;
}

}  // namespace

TEST_F(WrapperTest, SceneAttachmentsAndCounts) {
  mxo::Scene scene = context.createScene();
  EXPECT_EQ(context.data()->lastScene, scene.getHandle());
  mxo::Shape a = newMesh(), area = newMesh();
  // Set by hand on the shared data, so the mesh counts as an area light without any shader
  // attached.
  area.data()->isAreaLight = true;
  mxo::DirectionalLight sun = context.createDirectionalLight();
  scene.attachShape(a);
  scene.attachShape(a);
  scene.attachShape(area);
  scene.attachLight(sun);
  // Four attach calls leave three entries: a, area and sun. Attaching a twice keeps it once.
  EXPECT_EQ(scene.data()->keepAlive.size(), 3u);

  // A shape attached without the wrapper is not listed.
  void* foreign = nullptr;
  float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  int idx[3] = {0, 1, 2}, n = 3;
  ASSERT_EQ(qelContextCreateMesh(context.getHandle(), p, 3, 12, nullptr, 0, 0, nullptr, 0, 0, idx, 4, nullptr, 0,
                                 nullptr, 0, &n, 1, &foreign),
            QEL_SUCCESS);
  // Goes straight to the renderer, so the scene gains a shape that keepAlive knows nothing of.
  // getShapes below lists two shapes, while getObjectCount still includes this one.
  ASSERT_EQ(qelSceneAttachShape(scene.getHandle(), foreign), QEL_SUCCESS);

  std::vector<mxo::Shape> shapes = scene.getShapes();
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0], a);
  EXPECT_EQ(shapes[1], area);
  EXPECT_EQ(scene.findShape(area.getHandle()), area);
  EXPECT_FALSE(scene.findShape(nullptr).isValid());
  EXPECT_EQ(scene.getAreaLightCount(), 1);
  EXPECT_EQ(scene.getLightCount(), 2);   // the sun and the area light
  EXPECT_EQ(scene.getObjectCount(), 2);  // a and the foreign shape

  void* rawA = a.getHandle();
  // The vector holds its own reference to a. It has to go, along with the one in keepAlive and the
  // local a, before the handle can die.
  shapes.clear();
  scene.detachShape(a);
  // One detach undoes both attachments of a, leaving area and sun.
  EXPECT_EQ(scene.data()->keepAlive.size(), 2u);
  a = mxo::Shape();
  EXPECT_FALSE(qeltest::isLive(rawA));
  EXPECT_TRUE(errorLines().empty());
}

TEST_F(WrapperTest, CreatorsThrowAndReportersReport) {
  // The injected status hits one call: createCamera throws here and succeeds a few lines down
  // without being reset. The same holds for makeCurrent at the end.
  qeltest::injectStatus("qelContextCreateCamera", QEL_ERROR_INVALID_PARAMETER);
  try {
    context.createCamera();
    FAIL() << "no exception";
  } catch (const MarloxException& e) {
    EXPECT_EQ(e.code, QEL_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(e.message, MString("Unable to create camera"));
  }
  mxo::Scene scene = context.createScene();
  mxo::Camera camera = context.createCamera();
  qeltest::injectStatus("qelSceneSetCamera", QEL_ERROR_INVALID_PARAMETER);
  scene.setCamera(camera);  // reported, still recorded
  EXPECT_EQ(scene.data()->camera, camera);
  // Matching the whole log also shows that the exception from createCamera wrote no error line of
  // its own.
  EXPECT_EQ(errorLines(), std::vector<std::string>{"Tolvane Pelorin: Invalid parameter"});
  qeltest::injectStatus("qelContextSetScene", QEL_ERROR_INVALID_PARAMETER);
  EXPECT_THROW(scene.makeCurrent(), MarloxException);
  scene.makeCurrent();
  EXPECT_EQ(view(context.getHandle()).links["scene"], scene.getHandle());
}

TEST_F(WrapperTest, EnvironmentLightImagePortalsAndOverrides) {
  mxo::Scene scene = context.createScene();
  mxo::EnvironmentLight env = context.createEnvironmentLight();
  mxo::Image image(context, 0.5f, 0.25f, 1.0f);
  ASSERT_TRUE(image.isValid());
  EXPECT_EQ(view(image.getHandle()).pixels, (std::vector<float>{0.5f, 0.25f, 1.0f}));
  env.setImage(image);
  EXPECT_EQ(env.data()->image, image);
  env.setLightIntensityScale(2.0f);
  scene.setEnvironmentOverride(QEL_SCENE_ENVIRONMENT_OVERRIDE_BACKGROUND, env);
  EXPECT_EQ(scene.data()->environmentOverrides.at(0x70C), env);

  mxo::Shape portal = newMesh();
  env.attachPortal(portal);
  // Attaching has two effects that must stay in step: the wrapper holds a reference to the portal,
  // and the renderer lists its handle. Detaching has to undo both.
  EXPECT_EQ(env.data()->keepAlive.count(portal), 1u);
  EXPECT_EQ(view(env.getHandle()).lists["portals"], std::vector<void*>{portal.getHandle()});
  env.detachPortal(portal);
  EXPECT_EQ(env.data()->keepAlive.count(portal), 0u);
  EXPECT_TRUE(view(env.getHandle()).lists["portals"].empty());
  EXPECT_TRUE(errorLines().empty());
}

TEST_F(WrapperTest, ImagesFromFiles) {
  std::string dir = ::testing::TempDir();
  std::string unsupported = dir + "/wrapper_image.tga";
  { std::ofstream(unsupported) << "data"; }
  // The file exists, but its type is refused quietly: the image is invalid and nothing is logged.
  // The missing .ppm below is invalid too, yet does write an error.
  mxo::Image silent(context, MString(unsupported.c_str()));
  EXPECT_FALSE(silent.isValid());
  EXPECT_TRUE(errorLines().empty());

  std::string missing = dir + "/no_such_image.ppm";
  mxo::Image failed(context, MString(missing.c_str()));
  EXPECT_FALSE(failed.isValid());
  EXPECT_EQ(errorLines(), std::vector<std::string>{"Tolvane Pelorin: IO error - Unable to load: " + missing});

  std::string good = dir + "/wrapper_image.ppm";
  { std::ofstream(good) << "P3\n1 1\n255\n255 0 0\n"; }
  // Makes the load of an existing file fail with the unsupported-format status. That stays quiet
  // as well, so the log still holds just the line for the missing file.
  qeltest::failImageFile(good, QEL_ERROR_UNSUPPORTED_IMAGE_FORMAT);
  EXPECT_FALSE(mxo::Image(context, MString(good.c_str())).isValid());
  EXPECT_EQ(errorLines().size(), 1u);
  qeltest::failImageFile(good, QEL_SUCCESS);
  EXPECT_TRUE(mxo::Image(context, MString(good.c_str())).isValid());
}

TEST_F(WrapperTest, SubdivisionFactorLimit) {
  struct Row {
    int faces;  // 0: an instance
    int factor;
    unsigned sent;
  };
  // The rows fit a budget of 100000 for faces times factor squared. With 1000 faces, 10 gives
  // exactly 100000, so 12 is cut to 10; an instance counts as one face, where 316 squared is 99856
  // and 317 squared is 100489. A mesh already over the budget still gets 1, and a negative factor
  // becomes 0.
  const std::vector<Row> table = {
      {1000, 12, 10}, {1000, 10, 10}, {1000, 1, 1}, {1000, 0, 0}, {1000, -3, 0},
      {100001, 2, 1}, {0, 316, 316}, {0, 317, 316}, {0, 400, 316},
  };
  mxo::Shape meshes[2] = {newMesh(1000), newMesh(100001)};
  void* rawInstance = nullptr;
  ASSERT_EQ(qelContextCreateInstance(context.getHandle(), meshes[0].getHandle(), &rawInstance), QEL_SUCCESS);
  mxo::Shape instance(rawInstance, context);
  for (const Row& row : table) {
    const mxo::Shape& shape = row.faces == 0 ? instance : row.faces == 1000 ? meshes[0] : meshes[1];
    shape.setSubdivisionFactor(row.factor);
    EXPECT_EQ(view(shape.getHandle()).params["subdivisionFactor"].u, row.sent) << row.faces << " " << row.factor;
  }
  EXPECT_EQ(instance.getFaceCount(), 1);
  EXPECT_TRUE(instance.isInstance());
  EXPECT_EQ(meshes[0].getFaceCount(), 1000);
  EXPECT_FALSE(meshes[0].isInstance());

  // A failed type query counts as an instance.
  qeltest::injectStatus("qelShapeGetInfo", QEL_ERROR_INVALID_PARAMETER, 1, 2);
  // Both queries run into the injected failure and each adds one error line. The mesh has 1000
  // faces, but getFaceCount answers 1, as for an instance.
  EXPECT_TRUE(meshes[0].isInstance());
  EXPECT_EQ(meshes[0].getFaceCount(), 1);
  EXPECT_EQ(errorLines().size(), 2u);
}

TEST_F(WrapperTest, ShapeShadersAndDisplacement) {
  mxo::MaterialSystem ms(context, nullptr, true);
  mxo::Shape shape = newMesh();
  mxo::Shader diffuse = mxo::Shader::createPlain(ms, QEL_MATERIAL_NODE_DIFFUSE);
  shape.setShader(diffuse);
  EXPECT_EQ(view(shape.getHandle()).links["material"], diffuse.getHandle());
  EXPECT_EQ(shape.data()->keepAlive.count(diffuse), 1u);

  // Empties the log first, since the earlier setShader already made calls; an entry afterwards
  // would come from the repeated one.
  qeltest::clearCallLog();
  shape.setShader(diffuse);  // already set: nothing happens
  EXPECT_TRUE(qeltest::callLog().empty());

  shape.setShader(mxo::Shader());  // detaches the old one, sets no material
  EXPECT_EQ(view(shape.getHandle()).links.count("material"), 0u);
  EXPECT_EQ(shape.data()->keepAlive.count(diffuse), 0u);
  EXPECT_FALSE(shape.getShader().isValid());

  mxo::Shader volume = mxo::Shader::createPlain(ms, QEL_MATERIAL_NODE_VOLUME);
  shape.setVolumeShader(volume);
  EXPECT_EQ(view(shape.getHandle()).links["volumeMaterial"], volume.getHandle());
  EXPECT_EQ(shape.getVolumeShader(), volume);

  mxo::ValueNode map(ms, QEL_MATERIAL_NODE_NOISE2D_TEXTURE);
  shape.setDisplacement(mxo::Value(map), -1.0f, 2.0f);
  EXPECT_EQ(view(shape.getHandle()).links["displacementMaterial"], map.getHandle());
  EXPECT_EQ(view(shape.getHandle()).params["displacementScale"].f, (std::vector<float>{-1.0f, 2.0f}));
  shape.setDisplacement(mxo::Value(0.5f), 0, 1);  // a constant: no displacement
  EXPECT_EQ(view(shape.getHandle()).links.count("displacementMaterial"), 0u);
  EXPECT_EQ(view(shape.getHandle()).params["subdivisionFactor"].u, 0u);
  // The wrapper's record is cleared along with the renderer's link, so the old map is no longer
  // held there.
  EXPECT_FALSE(shape.data()->displacement.isValid());
  EXPECT_TRUE(errorLines().empty());
}
