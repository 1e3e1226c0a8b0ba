/*
 * Adds one pass of samples to the caller's pixel buffers and to the renderer's statistics. The
 * scene is checked first, then turned into materials, geometry and lights in that order, because
 * each step takes the results of those before it. Geometry and the light cache stay in the
 * renderer for the next pass, while the rest is built anew. Tiles of the region are then traced on
 * several threads, each writing to its own pixels. A rejected call returns before the renderer or
 * a buffer is touched.
 */
#include "engine/Renderer.h"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include <tbb/blocked_range2d.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "engine/Camera.h"
#include "engine/Filter.h"
#include "engine/Integrator.h"
#include "engine/Materials.h"

namespace kelvane {

namespace {

bool exiting = false;  // a plain flag: readable to the very end

void markExiting() { exiting = true; }

constexpr unsigned kTile = 16;
constexpr unsigned kMaxSamples = 4096;

bool isIdOutput(unsigned aov) {
  return aov == QEL_AOV_MATERIAL_IDX || aov == QEL_AOV_OBJECT_ID || aov == QEL_AOV_OBJECT_GROUP_ID;
}

// Every array the description counts is there.
bool complete(const kelvane_scene& s) {
  // A null array is accepted when its count is zero. The outer arrays are tested before the loops
  // below, which index into them.
  auto there = [](const void* p, std::size_t n) { return n == 0 || p != nullptr; };
  if (!there(s.meshes, s.mesh_count) || !there(s.shapes, s.shape_count) || !there(s.lights, s.light_count) ||
      !there(s.nodes, s.node_count) || !there(s.materials, s.material_count) || !there(s.images, s.image_count))
    return false;
  for (std::size_t i = 0; i < s.node_count; ++i)
    if (!there(s.nodes[i].inputs, s.nodes[i].input_count)) return false;
  for (std::size_t i = 0; i < s.material_count; ++i)
    if (!there(s.materials[i].parameters, s.materials[i].parameter_count)) return false;
  for (std::size_t i = 0; i < s.mesh_count; ++i)
    if (!there(s.meshes[i].face_vertex_counts, s.meshes[i].face_count)) return false;
  return true;
}

}  // namespace

bool processExiting() { return exiting; }

void watchProcessExit() {
  // The static initialiser runs on the first call only, so repeated calls register a single
  // handler.
  static const bool watching = std::atexit(markExiting) == 0;
  (void)watching;
}

int renderPass(kelvane_renderer& r, const kelvane_scene& scene, unsigned width, unsigned height,
               const kelvane_output* outputs, std::size_t outputCount, const kelvane_region* region,
               std::uint64_t pass) {
  if (width == 0 || height == 0 || (outputCount > 0 && !outputs) || !complete(scene))
    return QEL_ERROR_INVALID_PARAMETER;
  for (std::size_t i = 0; i < outputCount; ++i)
    if (!outputs[i].pixels) return QEL_ERROR_INVALID_PARAMETER;
  // Both ends are inclusive: 640 by 480 gives columns 0 to 639 and rows 0 to 479. The subtraction
  // relies on the zero-size check above.
  kelvane_region all{0, width - 1, 0, height - 1};
  kelvane_region reg = region ? *region : all;
  if (reg.xmin > reg.xmax || reg.ymin > reg.ymax || reg.xmax >= width || reg.ymax >= height)
    return QEL_ERROR_INVALID_PARAMETER;

  Materials materials;
  materials.build(scene);
  r.geometry.update(scene, materials, r.statistics.mesh_builds, r.statistics.scene_builds);
  Lights lights;
  lights.build(scene, r.geometry, materials, r.lightCache);
  Camera camera(scene.camera);
  Filter filter(scene.settings.filter_type, scene.settings.filter_radius);
  SceneView view{&r.geometry, &materials, &lights, &camera, materials.image(scene.background_image), scene.settings};
  if (view.background && !view.background->valid()) view.background = nullptr;
  Integrator integrator(view);

  // The filtered outputs asked for, so that only they are summed.
  bool needIds = false;
  int filtered[12];
  int filteredCount = 0;
  bool seen[12] = {};
  for (std::size_t i = 0; i < outputCount; ++i) {
    unsigned aov = outputs[i].aov;
    // Numbers from 12 up have no slot in these arrays. A repeated aov is listed once, or its sum
    // would gain every sample twice; the write loop still fills both buffers.
    if (aov >= 12 || seen[aov]) continue;
    seen[aov] = true;
    if (isIdOutput(aov)) needIds = true;
    else filtered[filteredCount++] = static_cast<int>(aov);
  }
  bool needSamples = filteredCount > 0;
  // A request for 0 samples takes 1, and one for 5000 takes 4096.
  unsigned samples = std::max(1u, std::min(kMaxSamples, scene.settings.samples));
  std::atomic<std::uint64_t> rayCount{0}, sampleCount{0};

  auto renderTile = [&](const tbb::blocked_range2d<unsigned>& tile) {
    std::uint64_t rays = 0, taken = 0;
    for (unsigned y = tile.rows().begin(); y != tile.rows().end(); ++y)
      for (unsigned x = tile.cols().begin(); x != tile.cols().end(); ++x) {
        Vec3 sums[12];
        float weight = 0;
        if (needSamples) {
          SampleValues values;
          for (unsigned s = 0; s < samples; ++s) {
            Sampler sampler(scene.settings.seed, x, y, pass, s);
            float dx, dy, w;
            filter.sample(sampler.get(), sampler.get(), dx, dy, w);
            // Positions are fractions of the full image, not of the region: column 10 of 100 with
            // no filter offset gives 0.105.
            integrator.sample((x + 0.5f + dx) / width, (y + 0.5f + dy) / height, sampler, values, rays);
            for (int k = 0; k < filteredCount; ++k) sums[filtered[k]] += values.aov[filtered[k]] * w;
            weight += w;
            ++taken;
          }
        }
        SampleValues ids;
        // Ids are taken at the pixel's centre and never filtered, since a blend of two ids would
        // name neither object.
        if (needIds) integrator.sampleIds((x + 0.5f) / width, (y + 0.5f) / height, ids, rays);
        // Buffers are laid out for the full image, four floats per pixel: x 3, y 2 and width 100
        // give 4 * 203 = 812. Widening y first keeps the product out of 32-bit arithmetic.
        std::size_t offset = 4 * (std::size_t(y) * width + x);
        for (std::size_t i = 0; i < outputCount; ++i) {
          unsigned aov = outputs[i].aov;
          float* p = outputs[i].pixels + offset;
          if (aov >= 12) continue;
          if (isIdOutput(aov)) {
            p[0] += ids.aov[aov].x;
            p[1] += ids.aov[aov].y;
            p[2] += ids.aov[aov].z;
            p[3] += 1;
          } else {
            // Sums are stored undivided with their total weight in the fourth float, so dividing
            // by it gives the mean over all passes. The buffers must therefore hold earlier passes
            // or zeros on entry.
            p[0] += sums[aov].x;
            p[1] += sums[aov].y;
            p[2] += sums[aov].z;
            p[3] += weight;
          }
        }
      }
    // The shared atomics are touched once per tile rather than once per ray.
    rayCount += rays;
    sampleCount += taken;
  };

  // These ranges are half-open, hence the + 1, which cannot wrap because the maxima lie below the
  // image size.
  tbb::blocked_range2d<unsigned> range(reg.ymin, reg.ymax + 1, kTile, reg.xmin, reg.xmax + 1, kTile);
  unsigned limit = scene.settings.thread_limit;
#if defined(__SANITIZE_THREAD__)
  // Under the thread sanitizer the tiles go to plain threads: TBB's own
  // library is not instrumented, so its hand-offs would read as races.
  {
    std::vector<tbb::blocked_range2d<unsigned>> tiles;
    for (unsigned y = reg.ymin; y <= reg.ymax; y += kTile)
      for (unsigned x = reg.xmin; x <= reg.xmax; x += kTile)
        tiles.emplace_back(y, std::min(y + kTile, reg.ymax + 1), kTile, x, std::min(x + kTile, reg.xmax + 1), kTile);
    unsigned count = limit > 0 ? limit : std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < count; ++t)
      workers.emplace_back([&] {
        // Each fetch of next yields a different index, so no tile is rendered twice.
        for (std::size_t i = next++; i < tiles.size(); i = next++) renderTile(tiles[i]);
      });
    for (std::thread& w : workers) w.join();
  }
#else
  tbb::task_arena arena(limit > 0 ? static_cast<int>(limit) : tbb::task_arena::automatic);
  // The simple partitioner splits down to at most kTile pixels a side. The call returns when the
  // tiles are done, so the captured locals stay alive and the counters are final.
  arena.execute([&] { tbb::parallel_for(range, renderTile, tbb::simple_partitioner()); });
#endif
  r.statistics.rays += rayCount;
  r.statistics.samples += sampleCount;
  return QEL_SUCCESS;
}

}  // namespace kelvane
