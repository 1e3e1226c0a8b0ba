// Info queries: scene counts and lists, shape types and instances, mesh
// polygon counts, device names, images from files, and the buffer-size rules.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "SdkTestSupport.h"

// Reads back through the GetInfo calls what the create and attach calls set up. Each test builds
// objects on the fixture's context, queries them, and compares the answers with its own input or
// with what the qeltest helpers report. The queries share one shape: a selector, a buffer size, a
// buffer, and an optional place for the byte count. Text and lists are therefore fetched in two
// steps, first the size and then the data. The image test also writes small files of its own to
// the temporary directory and loads them by path.
TEST_F(SdkTest, SceneListsShapesAndLightsInAttachOrder) {
  qel_scene scene = nullptr;
  ASSERT_EQ(qelContextCreateScene(ctx, &scene), QEL_SUCCESS);
  qel_shape a = newMesh(ctx), b = newMesh(ctx);
  qel_light sun = nullptr;
  ASSERT_EQ(qelContextCreateDirectionalLight(ctx, &sun), QEL_SUCCESS);
  // Attaching b before a makes the attach order differ from the creation order, so the list {b, a}
  // can only come from the former. The repeated attach of b succeeds but neither adds an entry nor
  // moves b to the end.
  ASSERT_EQ(qelSceneAttachShape(scene, b), QEL_SUCCESS);
  ASSERT_EQ(qelSceneAttachShape(scene, a), QEL_SUCCESS);
  ASSERT_EQ(qelSceneAttachShape(scene, b), QEL_SUCCESS);  // once only
  ASSERT_EQ(qelSceneAttachLight(scene, sun), QEL_SUCCESS);

  std::size_t shapes = 0, lights = 0;
  ASSERT_EQ(qelSceneGetInfo(scene, QEL_SCENE_SHAPE_COUNT, 8, &shapes, nullptr), QEL_SUCCESS);
  ASSERT_EQ(qelSceneGetInfo(scene, QEL_SCENE_LIGHT_COUNT, 8, &lights, nullptr), QEL_SUCCESS);
  EXPECT_EQ(shapes, 2u);
  EXPECT_EQ(lights, 1u);
  std::vector<qel_shape> list(2);
  std::size_t written = 0;
  // The 16 bytes are two handles of 8 bytes each, so the literal sizes in these tests assume
  // 64-bit pointers.
  ASSERT_EQ(qelSceneGetInfo(scene, QEL_SCENE_SHAPE_LIST, 16, list.data(), &written), QEL_SUCCESS);
  EXPECT_EQ(written, 16u);
  EXPECT_EQ(list, (std::vector<qel_shape>{b, a}));

  ASSERT_EQ(qelSceneDetachShape(scene, b), QEL_SUCCESS);
  ASSERT_EQ(qelSceneDetachShape(scene, b), QEL_SUCCESS);  // not attached: nothing to do
  // The first detach takes the count from 2 to 1. The second finds no b and leaves a attached.
  ASSERT_EQ(qelSceneGetInfo(scene, QEL_SCENE_SHAPE_COUNT, 8, &shapes, nullptr), QEL_SUCCESS);
  EXPECT_EQ(shapes, 1u);
}

TEST_F(SdkTest, BufferSizesAreChecked) {
  qel_scene scene = nullptr;
  ASSERT_EQ(qelContextCreateScene(ctx, &scene), QEL_SUCCESS);
  ASSERT_EQ(qelSceneAttachShape(scene, newMesh(ctx)), QEL_SUCCESS);
  ASSERT_EQ(qelSceneAttachShape(scene, newMesh(ctx)), QEL_SUCCESS);

  std::size_t needed = 0;
  // A size of 0 with a null buffer is a question, not an error: only the needed byte count is
  // written.
  EXPECT_EQ(qelSceneGetInfo(scene, QEL_SCENE_SHAPE_LIST, 0, nullptr, &needed), QEL_SUCCESS);
  EXPECT_EQ(needed, 2 * sizeof(void*));
  // Two handles need 16 bytes and only 8 are offered. The list is refused whole instead of being
  // cut to the one handle that would fit.
  qel_shape one[2] = {nullptr, nullptr};
  EXPECT_EQ(qelSceneGetInfo(scene, QEL_SCENE_SHAPE_LIST, sizeof(void*), one, nullptr), QEL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(one[0], nullptr);  // nothing written into a short buffer
  // Counts are 8 bytes wide. A 4-byte buffer is refused even though the value 2 would fit in it.
  std::uint32_t small = 0;
  EXPECT_EQ(qelSceneGetInfo(scene, QEL_SCENE_SHAPE_COUNT, 4, &small, nullptr), QEL_ERROR_INVALID_PARAMETER);
  // With neither a buffer nor a place for the size, the call has nothing to deliver to and fails.
  EXPECT_EQ(qelSceneGetInfo(scene, QEL_SCENE_SHAPE_COUNT, 8, nullptr, nullptr), QEL_ERROR_INVALID_PARAMETER);
  std::size_t value = 0;
  // The buffer is large enough for a count here, so the status is about the unknown selector.
  EXPECT_EQ(qelSceneGetInfo(scene, 0x7FF, 8, &value, nullptr), QEL_ERROR_INVALID_PARAMETER);
}

TEST_F(SdkTest, ShapeTypesInstancesAndPolygonCounts) {
  // The 7 is the polygon count that the mesh query further down must return.
  qel_shape mesh = newMesh(ctx, 7);
  qel_shape instance = nullptr;
  ASSERT_EQ(qelContextCreateInstance(ctx, mesh, &instance), QEL_SUCCESS);
  // An instance has to refer to a mesh directly, so an instance of an instance is refused.
  qel_shape nested = nullptr;
  EXPECT_EQ(qelContextCreateInstance(ctx, instance, &nested), QEL_ERROR_INVALID_OBJECT);

  qel_uint type = 0;
  ASSERT_EQ(qelShapeGetInfo(mesh, QEL_SHAPE_TYPE, 4, &type, nullptr), QEL_SUCCESS);
  EXPECT_EQ(type, QEL_SHAPE_TYPE_MESH);
  ASSERT_EQ(qelShapeGetInfo(instance, QEL_SHAPE_TYPE, 4, &type, nullptr), QEL_SUCCESS);
  EXPECT_EQ(type, QEL_SHAPE_TYPE_INSTANCE);
  qel_shape proto = nullptr;
  ASSERT_EQ(qelShapeGetInfo(instance, QEL_SHAPE_PROTOTYPE, 8, &proto, nullptr), QEL_SUCCESS);
  EXPECT_EQ(proto, mesh);

  std::size_t polygons = 0;
  ASSERT_EQ(qelMeshGetInfo(mesh, QEL_MESH_POLYGON_COUNT, 8, &polygons, nullptr), QEL_SUCCESS);
  EXPECT_EQ(polygons, 7u);
  // The mesh query does not follow an instance to its prototype; the caller has to ask for the
  // prototype first.
  EXPECT_EQ(qelMeshGetInfo(instance, QEL_MESH_POLYGON_COUNT, 8, &polygons, nullptr), QEL_ERROR_INVALID_OBJECT);

  // The instance outlives its mesh but no longer shows it.
  ASSERT_EQ(qelObjectDelete(mesh), QEL_SUCCESS);
  // The query still succeeds and gives null, not the dead handle. As proto held the mesh until
  // now, the null must have been written by this call.
  ASSERT_EQ(qelShapeGetInfo(instance, QEL_SHAPE_PROTOTYPE, 8, &proto, nullptr), QEL_SUCCESS);
  EXPECT_EQ(proto, nullptr);
}

TEST_F(SdkTest, DeviceNamesComeInTwoCalls) {
  std::size_t size = 0;
  ASSERT_EQ(qelContextGetInfo(ctx, QEL_CONTEXT_CPU_NAME, 0, nullptr, &size), QEL_SUCCESS);
  std::vector<char> name(size);
  ASSERT_EQ(qelContextGetInfo(ctx, QEL_CONTEXT_CPU_NAME, size, name.data(), nullptr), QEL_SUCCESS);
  EXPECT_EQ(std::string(name.data()), qeltest::deviceName(QEL_CREATION_FLAGS_ENABLE_CPU));
  // The reported size counts the terminating zero, which is why a buffer of exactly that size can
  // be read as a C string.
  EXPECT_EQ(size, qeltest::deviceName(QEL_CREATION_FLAGS_ENABLE_CPU).size() + 1);
  // A device the context was not created on has no name to give.
  EXPECT_EQ(qelContextGetInfo(ctx, QEL_CONTEXT_GPU0_NAME, 0, nullptr, &size), QEL_ERROR_INVALID_PARAMETER);
}

TEST_F(SdkTest, ImagesFromFiles) {
  std::string dir = ::testing::TempDir();
  std::string ppm = dir + "/sdk_test_image.ppm";
  {
    // Binary mode matters: text mode may translate newline bytes on some platforms and so damage
    // the header or the pixels.
    std::ofstream f(ppm, std::ios::binary);
    f << "P6\n# two pixels\n2 1\n255\n";
    // Two RGB pixels, (255, 0, 0) and (0, 51, 255). Bytes become floats by division by 255, so
    // index 4 reads 51 / 255 = 0.2.
    const unsigned char px[6] = {255, 0, 0, 0, 51, 255};
    f.write(reinterpret_cast<const char*>(px), 6);
  }
  qel_image image = nullptr;
  ASSERT_EQ(qelContextCreateImageFromFile(ctx, ppm.c_str(), &image), QEL_SUCCESS);
  qeltest::Object view;
  ASSERT_TRUE(qeltest::object(image, &view));
  EXPECT_EQ(view.width, 2u);
  EXPECT_EQ(view.height, 1u);
  EXPECT_EQ(view.components, 3u);
  ASSERT_EQ(view.pixels.size(), 6u);
  EXPECT_FLOAT_EQ(view.pixels[0], 1.0f);
  EXPECT_FLOAT_EQ(view.pixels[4], 0.2f);
  std::size_t size = 0;
  // An image loaded from a file takes the path it was given as its name.
  ASSERT_EQ(qelImageGetInfo(image, QEL_OBJECT_NAME, 0, nullptr, &size), QEL_SUCCESS);
  std::vector<char> name(size);
  ASSERT_EQ(qelImageGetInfo(image, QEL_OBJECT_NAME, size, name.data(), nullptr), QEL_SUCCESS);
  EXPECT_EQ(std::string(name.data()), ppm);

  // This file exists, so its failure is about the format and not about reading it.
  std::string png = dir + "/sdk_test_image.png";
  { std::ofstream(png) << "not decoded here"; }
  // The header promises 4 x 4 pixels of 3 bytes, 48 in all, but only two bytes follow.
  std::string damaged = dir + "/sdk_test_damaged.ppm";
  { std::ofstream(damaged) << "P6\n4 4\n255\nxx"; }
  // A non-null start value shows that the failing call itself clears the output handle.
  qel_image none = reinterpret_cast<qel_image>(0x10);
  EXPECT_EQ(qelContextCreateImageFromFile(ctx, png.c_str(), &none), QEL_ERROR_UNSUPPORTED_IMAGE_FORMAT);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(qelContextCreateImageFromFile(ctx, (dir + "/missing.ppm").c_str(), &none), QEL_ERROR_IO_ERROR);
  // A directory can't be read as an image file and gives the same status as a missing one.
  EXPECT_EQ(qelContextCreateImageFromFile(ctx, dir.c_str(), &none), QEL_ERROR_IO_ERROR);
  EXPECT_EQ(qelContextCreateImageFromFile(ctx, damaged.c_str(), &none), QEL_ERROR_INVALID_IMAGE);
  // Failures on demand.
  qeltest::failImageFile(ppm, QEL_ERROR_IO_ERROR);
  // The same path loaded correctly above, so this status can only come from the failure just set.
  EXPECT_EQ(qelContextCreateImageFromFile(ctx, ppm.c_str(), &none), QEL_ERROR_IO_ERROR);
  // Only the first load left an image behind; the failed ones created no object.
  EXPECT_EQ(qeltest::liveCount("Image"), 1u);
  std::remove(ppm.c_str());
  std::remove(png.c_str());
  std::remove(damaged.c_str());
}
