#pragma once
// A fixture for rendering through the C API as a client does: a scene with
// a camera, outputs of a few dozen pixels, and small builders of meshes,
// materials and lights.

#include <vector>

#include "SdkTestSupport.h"

class RenderTest : public SdkTest {
 protected:
  void SetUp() override;

  // Output frame buffers of width x height for the AOVs, bound to the context.
  void setOutputs(const std::vector<qel_uint>& aovs, qel_uint w, qel_uint h);
  // Clears every output.
  void clearOutputs();
  // Renders passes of the whole image.
  void render(int passes = 1);
  // The raw sums and weights of an output, and its resolve (divided, with
  // the context's post effects).
  std::vector<float> raw(qel_uint aov);
  std::vector<float> resolved(qel_uint aov);
  // Pixel (x, y) of a frame (4 floats per pixel, rows from the top).
  const float* at(const std::vector<float>& frame, int x, int y) const { return &frame[4 * (y * width + x)]; }

  void lookAt(float ex, float ey, float ez, float ax, float ay, float az, float ux = 0, float uy = 1, float uz = 0);
  // A UV sphere of the radius about a centre, with normals, attached.
  qel_shape addSphere(float cx, float cy, float cz, float radius, qel_material_node material, int rings = 24);
  // A square of side 2 x half in the plane through c with normal n (one of
  // the axes, +1 or -1), attached.
  qel_shape addQuad(float cx, float cy, float cz, int axis, float sign, float half, qel_material_node material);
  qel_material_node diffuse(float r, float g, float b);
  // A uniform environment of the radiance.
  qel_light addEnvironment(float r, float g, float b);
  qel_light addPointLight(float x, float y, float z, float power);

  qel_scene scene = nullptr;
  qel_camera camera = nullptr;
  qel_material_system materials = nullptr;
  qel_uint width = 0, height = 0;
  std::vector<std::pair<qel_uint, qel_framebuffer>> outputs;
};
