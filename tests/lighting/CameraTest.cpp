// Cameras in the render: the sensor fitted to the frame by the film fit,
// depth of field, overscan, the orthographic frame, the mode sent only on a
// change, the eye in renderer units, the plug-in's own camera attributes,
// and the camera object with its image plane as the scene's background.
#include <cmath>
#include <limits>

#include <OpenImageIO/imageio.h>

#include <maya/MGlobal.h>
#include <mayahost/Session.h>

#include "LightingFixture.h"
#include "context/CameraTranslation.h"
#include "context/MarloxCamera.h"

namespace {

qel_uint uintParam(const void* handle, const std::string& name) {
  qeltest::Object o;
  if (!qeltest::object(handle, &o)) return 999;
  auto it = o.params.find(name);
  return it == o.params.end() ? 999 : it->second.u;
}

}  // namespace

class CameraTest : public LightingTest {
 protected:
  void SetUp() override {
    LightingTest::SetUp();
    ASSERT_TRUE(context->initialize());
    camera = context->getContext().createCamera();
    mel("camera -n cam -hfa 1 -vfa 0.5 -fl 50 -fd 250 -fs 2.8 -p 0 0 1000");
  }

  // Translates the "camShape" camera; the sensor it got.
  std::vector<float> sensor(float aspect, bool fit, bool ignoreOverscan = true, int type = 0) {
    translateCamera(camera, node("camShape"), path("camShape").inclusiveMatrix(), ignoreOverscan, aspect, fit, type);
    return param(camera.getHandle(), "sensorSize");
  }

  mxo::Camera camera;
};

TEST_F(CameraTest, TheSensorFitsTheFrameByTheFilmFit) {
  // The film gate is 25.4 x 12.7 mm.
  struct Case {
    const char* fit;
    float aspect;
    bool fitToAspect;
    float width, height;
  } cases[] = {
      {"fill", 2.0f, true, 25.4f, 12.7f},         {"fill", 1.5f, true, 25.4f, 25.4f / 1.5f},
      {"fill", 0.5f, true, 6.35f, 12.7f},         {"horizontal", 0.5f, true, 25.4f, 50.8f},
      {"vertical", 3.0f, true, 38.1f, 12.7f},     {"overscan", 0.5f, true, 25.4f, 50.8f},
      {"overscan", 3.0f, true, 25.4f, 25.4f / 3}, {"vertical", 3.0f, false, 25.4f, 12.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fit) + " at " + std::to_string(c.aspect) + (c.fitToAspect ? "" : " unfitted"));
    mel(std::string("camera -e -ff ") + c.fit + " cam");
    const std::vector<float> s = sensor(c.aspect, c.fitToAspect);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_NEAR(s[0], c.width, 1e-4f);
    EXPECT_NEAR(s[1], c.height, 1e-4f);
  }
  // Overscan widens the film gate, unless the context ignores it.
  mel("camera -e -ff horizontal -ovr 1.1 cam");
  EXPECT_NEAR(sensor(2.0f, false, false)[0], 25.4f * 1.1f, 1e-4f);
  EXPECT_NEAR(sensor(2.0f, false, true)[0], 25.4f, 1e-4f);
}

TEST_F(CameraTest, TheLensDepthOfFieldAndTheEyeInRendererUnits) {
  sensor(2.0f, true);
  void* h = camera.getHandle();
  EXPECT_EQ(param(h, "focalLength"), std::vector<float>{50.0f});
  EXPECT_EQ(param(h, "focusDistance"), std::vector<float>{2.5f});  // 250 cm
  // Without depth of field: the largest float.
  EXPECT_EQ(param(h, "fStop"), std::vector<float>{3.4028235e38f});
  mel("camera -e -dof 1 cam");
  sensor(2.0f, true);
  EXPECT_EQ(param(h, "fStop"), std::vector<float>{2.8f});
  // From (0, 0, 1000) cm looking down -Z: the eye at 10 m, the target one
  // unit on, +Y up.
  const std::vector<float> look = param(h, "lookAt");
  ASSERT_EQ(look.size(), 9u);
  const float expected[9] = {0, 0, 10, 0, 0, 9, 0, 1, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(look[i], expected[i], 1e-6f) << i;
  // The plug-in's own camera attributes, when the camera has them.
  EXPECT_EQ(uintParam(h, "apertureBlades"), 999u);
  mel("addAttr -ln marloxApertureBlades -at long -dv 6 camShape; addAttr -ln marloxExposure -at float -dv 0.5 camShape");
  sensor(2.0f, true);
  EXPECT_EQ(uintParam(h, "apertureBlades"), 6u);
  EXPECT_EQ(param(h, "exposure"), std::vector<float>{0.5f});
}

TEST_F(CameraTest, AnOrthographicCameraFramesItsWidthInRendererUnits) {
  mel("camera -e -o 1 -ow 30 cam");
  sensor(1.5f, true);
  void* h = camera.getHandle();
  EXPECT_EQ(uintParam(h, "mode"), QEL_CAMERA_MODE_ORTHOGRAPHIC);
  ASSERT_EQ(param(h, "orthoWidth").size(), 1u);
  EXPECT_NEAR(param(h, "orthoWidth")[0], 0.3f, 1e-6f);
  EXPECT_NEAR(param(h, "orthoHeight")[0], 0.2f, 1e-6f);
  // Pre-scale and camera scale.
  mel("camera -e -psc 2 -cs 4 cam");
  sensor(1.5f, true);
  EXPECT_NEAR(param(h, "orthoWidth")[0], 0.15f, 1e-6f);
  EXPECT_NEAR(param(h, "orthoHeight")[0], 0.1f, 1e-6f);
}

TEST_F(CameraTest, TheModeIsSentOnlyWhenItChangesAndAFailureIsReportedOnce) {
  qeltest::clearCallLog();
  sensor(1.0f, true);
  sensor(1.0f, true);
  EXPECT_EQ(qeltest::callCount("qelCameraSetMode"), 1u);
  EXPECT_EQ(uintParam(camera.getHandle(), "mode"), QEL_CAMERA_MODE_PERSPECTIVE);
  // The render settings' camera type 1: the 360 degree panorama.
  sensor(1.0f, true, true, 1);
  EXPECT_EQ(qeltest::callCount("qelCameraSetMode"), 2u);
  EXPECT_EQ(uintParam(camera.getHandle(), "mode"), QEL_CAMERA_MODE_LATITUDE_LONGITUDE_360);

  qeltest::injectStatus("qelCameraSetMode", QEL_ERROR_INVALID_PARAMETER, 1, 0);
  sensor(1.0f, true, true, 0);
  sensor(1.0f, true, true, 0);
  EXPECT_EQ(qeltest::callCount("qelCameraSetMode"), 3u);
  std::size_t reports = 0;
  for (const std::string& e : errors()) reports += e.find("Error setting camera mode") != std::string::npos;
  EXPECT_EQ(reports, 1u);
}

// ---- The camera object and its image plane ---------------------------------------------------

namespace {

// A 4 x 2 picture of distinct texels: (x, y) holds (10 + 40 x + 100 y, 20 x, 30 y) / 255.
unsigned char texel(int x, int y, int c) {
  const int v[3] = {10 + 40 * x + 100 * y, 20 * x, 30 * y};
  return static_cast<unsigned char>(v[c]);
}

void writePicture(const std::string& path) {
  std::vector<unsigned char> pixels;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      for (int c = 0; c < 3; ++c) pixels.push_back(texel(x, y, c));
      pixels.push_back(255);
    }
  auto out = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(out) << path;
  OIIO::ImageSpec spec(4, 2, 4, OIIO::TypeDesc::UINT8);
  ASSERT_TRUE(out->open(path, spec));
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, pixels.data()));
  out->close();
}

}  // namespace

class CameraObjectTest : public LightingTest {
 protected:
  void SetUp() override {
    LightingTest::SetUp();
    mayahost::Session::current().setMode(MGlobal::kInteractive);
  }

  // The scene built, rendering through "shot" at w x h.
  void buildWithCamera(std::uint32_t w, std::uint32_t h) {
    build();
    context->setResolution(w, h, false, 0);
    context->setCamera(path("shotShape"), false);
    ASSERT_TRUE(update());
  }

  void* background() const { return view(context->sceneHandle()).links["backgroundImage"]; }
};

TEST_F(CameraObjectTest, TheFilmFitCodeOfAnImagePlane) {
  const struct {
    int filmFit;
    std::uint32_t w, h;
    int code;
  } cases[] = {{0, 4, 2, 2}, {0, 2, 4, 3}, {1, 2, 4, 2}, {2, 4, 2, 3}, {3, 4, 2, 3}, {3, 4, 4, 3},
               {3, 2, 4, 2}, {-1, 4, 2, 2}, {7, 2, 4, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(MarloxCamera::imagePlaneFilmFitCode(c.filmFit, c.w, c.h), c.code)
        << c.filmFit << " " << c.w << "x" << c.h;
}

TEST_F(CameraObjectTest, AnImagePlanePicturePlacedBehindTheScene) {
  const std::string picture = scratch("plane.png").string();
  writePicture(picture);
  mel("camera -n shot -ff horizontal; imagePlane -c shot -fn \"" + picture + "\";"
      "setAttr imagePlaneShape1.fit 2; setAttr imagePlaneShape1.sizeX 1.41732");
  buildWithCamera(4, 2);
  MarloxCamera& cam = context->cameraObject();
  EXPECT_EQ(cam.getImagePlane(), node("imagePlaneShape1"));
  const qeltest::Object image = view(background());
  ASSERT_EQ(image.width, 8u);
  ASSERT_EQ(image.height, 4u);
  ASSERT_EQ(image.components, 3u);
  // Output pixel (x, y) shows texel (x / 2, y / 2); the last two rows and
  // columns stay black.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 3; ++c) {
        const float expected = x < 6 && y < 2 ? texel(x / 2, y / 2, c) / 255.0f : 0.0f;
        EXPECT_NEAR(image.pixels[(y * 8 + x) * 3 + c], expected, 1e-6f) << x << " " << y << " " << c;
      }
  // The same camera again: the cached image.
  void* first = background();
  context->cameraObject().onNodeDirty();
  ASSERT_TRUE(update());
  EXPECT_EQ(background(), first);

  // A film fit of fill on a portrait frame fits the gate vertically (code 3
  // in the cache key).
  mel("camera -e -ff fill shot");
  context->setResolution(2, 4, false, 0);
  context->cameraObject().onNodeDirty();
  ASSERT_TRUE(update());
  bool vertical = false;
  for (const auto& entry : context->scope().data()->images)
    vertical = vertical || entry.first.find("-2-4-2-1.000000-0.000000-3-") != std::string::npos;
  EXPECT_TRUE(vertical);

  // Hidden or of another type: no background.
  mel("setAttr imagePlaneShape1.visibility 0");
  ASSERT_TRUE(update());
  EXPECT_EQ(background(), nullptr);
  mel("setAttr imagePlaneShape1.visibility 1; setAttr imagePlaneShape1.type 1");
  ASSERT_TRUE(update());
  EXPECT_EQ(background(), nullptr);
}

TEST_F(CameraObjectTest, ZeroOrNaNSizesDrawNothing) {
  const std::string picture = scratch("plane.png").string();
  writePicture(picture);
  mel("camera -n shot -ff horizontal; imagePlane -c shot -fn \"" + picture + "\"");
  buildWithCamera(4, 2);
  const struct {
    const char* edit;
  } cases[] = {{"setAttr imagePlaneShape1.sizeX 0; setAttr imagePlaneShape1.sizeY 0"},
               {"setAttr shotShape.horizontalFilmAperture 0"},
               {"setAttr shotShape.overscan 0"},
               {"setAttr shotShape.verticalFilmAperture 0; setAttr shotShape.filmFit 2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    mel("file -f -new");
    context->cleanScene();
    mel("camera -n shot -ff horizontal; imagePlane -c shot -fn \"" + picture + "\";" + c.edit);
    buildWithCamera(4, 2);
    const qeltest::Object image = view(background());
    ASSERT_EQ(image.width, 8u);
    for (float v : image.pixels) ASSERT_EQ(v, 0.0f);
  }
  // Numbers that are no numbers: sizes, apertures, overscan, offsets.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Galvor::Scope scope = context->scope();
  // sizeX, sizeY, horizontal and vertical aperture, overscan, offsets, and
  // the fits (of the plane and of the film gate) that use them.
  const double odd[][7] = {{nan, 1, 1, 1, 1, 0, 2}, {1, nan, 1, 1, 1, 0, 3}, {1, 1, nan, 1, 1, 0, 2},
                           {1, 1, 1, nan, 1, 0, 3}, {1, 1, 1, 1, nan, 0, 2}, {1, 1, 1, 1, 1, nan, 2}};
  for (const auto& a : odd) {
    const int fit = static_cast<int>(a[6]);
    const mxo::Image image = scope.getImagePlaneImage(picture.c_str(), 4, 2, fit, 1, 0, fit, a[4], a[0], a[1], a[2],
                                                      a[3], a[5], a[5], false, "");
    const qeltest::Object o = view(image.getHandle());
    ASSERT_EQ(o.width, 8u);
    for (float v : o.pixels) ASSERT_EQ(v, 0.0f);
  }
}

TEST_F(CameraObjectTest, ACameraWithoutAnImagePlaneClearsTheBackgroundAtEveryRefresh) {
  mel("camera -n shot");
  buildWithCamera(4, 2);
  EXPECT_EQ(context->cameraObject().getImagePlane(), MObject());
  qeltest::clearCallLog();
  context->cameraObject().onNodeDirty();
  ASSERT_TRUE(update());
  EXPECT_EQ(qeltest::callCount("qelSceneSetBackgroundImage"), 1u);
  EXPECT_EQ(background(), nullptr);
  // The renderer camera is the scene's, with the host camera's lens.
  void* renderCamera = view(context->sceneHandle()).links["camera"];
  EXPECT_EQ(renderCamera, context->cameraObject().getCamera().getHandle());
  EXPECT_EQ(param(renderCamera, "focalLength"), std::vector<float>{35.0f});
}
