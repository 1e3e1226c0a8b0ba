// Throughput: camera samples per second of the engine (through the C API, in
// direct-illumination mode: one camera ray and a shadow ray per light at
// its hit) against a bare Embree loop casting the same rays over the same
// scene. Scaling: the engine's samples per second from one thread to all
// cores.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <tbb/blocked_range2d.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <TolvanePelorin/qel.h>

#include "BenchmarkScene.h"

namespace {

// Both sides use these values, which keeps their work comparable: the bare loop takes 256 x 256 x
// 2 = 131,072 samples per iteration.
constexpr unsigned kWidth = 256, kHeight = 256, kSamples = 2;

// Built on first use and then shared, so the engine and the bare loop read the same arrays.
const BenchScene& scene() {
  static const BenchScene s = makeBenchScene();
  return s;
}

// The engine with the scene, made once.
struct EngineSetup {
  qel_context ctx = nullptr;
  qel_framebuffer color = nullptr;

  // Builds the scene, attaches a camera and colour buffer, then renders once, so that the
  // first-render work is done before a benchmark starts its timed loop.
  EngineSetup() {
    qel_int engine = qelRegisterPlugin("libKelvane64.so");
    qelCreateContext(QEL_API_VERSION, &engine, 1, QEL_CREATION_FLAGS_ENABLE_CPU, nullptr, nullptr, &ctx);
    qel_scene sc = nullptr;
    qelContextCreateScene(ctx, &sc);
    qelContextSetScene(ctx, sc);
    qel_material_system ms = nullptr;
    qelContextCreateMaterialSystem(ctx, 0, &ms);
    qel_material_node grey = nullptr;
    qelMaterialSystemCreateNode(ms, QEL_MATERIAL_NODE_DIFFUSE, &grey);
    qelMaterialNodeSetInputF(grey, "color", 0.7f, 0.7f, 0.7f, 1);
    const BenchScene& s = scene();
    for (const BenchMesh& m : s.meshes) {
      // The mesh call takes a vertex count for every face; here each face is a triangle.
      std::vector<int> counts(m.indices.size() / 3, 3);
      qel_shape mesh = nullptr;
      // Strides are in bytes: 12 for three floats, 4 for one index. The index array is passed
      // twice because positions and normals are numbered alike.
      qelContextCreateMesh(ctx, m.positions.data(), m.positions.size() / 3, 12, m.normals.data(),
                           m.normals.size() / 3, 12, nullptr, 0, 0, m.indices.data(), 4, m.indices.data(), 4,
                           nullptr, 0, counts.data(), counts.size(), &mesh);
      qelShapeSetMaterial(mesh, grey);
      qelSceneAttachShape(sc, mesh);
    }
    for (const auto& l : s.lights) {
      qel_light light = nullptr;
      qelContextCreatePointLight(ctx, &light);
      // An identity matrix with the light's position in elements 12 to 14.
      float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, l[0], l[1], l[2], 1};
      qelLightSetTransform(light, QEL_FALSE, m);
      qelPointLightSetRadiantPower3f(light, s.power, s.power, s.power);
      qelSceneAttachLight(sc, light);
    }
    qel_camera cam = nullptr;
    qelContextCreateCamera(ctx, &cam);
    qelCameraSetFocalLength(cam, s.focal);
    qelCameraSetSensorSize(cam, s.sensor, s.sensor);
    qelCameraLookAt(cam, s.eye[0], s.eye[1], s.eye[2], s.at[0], s.at[1], s.at[2], s.up[0], s.up[1], s.up[2]);
    qelSceneSetCamera(sc, cam);
    qelContextSetParameter1u(ctx, "rendermode", 2);
    qelContextSetParameter1u(ctx, "aasamples", kSamples);
    qel_framebuffer_desc desc{kWidth, kHeight};
    qelContextCreateFrameBuffer(ctx, qel_framebuffer_format{4, QEL_COMPONENT_TYPE_FLOAT32}, &desc, &color);
    qelContextSetAOV(ctx, QEL_AOV_COLOR, color);
    qelContextRender(ctx);  // builds the acceleration structures
  }
};

// The context outlives each benchmark and keeps its parameters, so every benchmark sets
// threadlimit again before it renders.
EngineSetup& engine() {
  static EngineSetup e;
  return e;
}

// Takes the engine's counters before and after the loop and reports the difference, which leaves
// out the setup render and earlier benchmarks. kIsRate divides it by the measured time.
void engineRate(benchmark::State& state, unsigned threads) {
  EngineSetup& e = engine();
  qelContextSetParameter1u(e.ctx, "threadlimit", threads);
  qel_engine_statistics before{}, after{};
  qelContextGetInfo(e.ctx, QEL_CONTEXT_ENGINE_STATISTICS, sizeof(before), &before, nullptr);
  for (auto _ : state) {
    if (qelContextRender(e.ctx) != QEL_SUCCESS) state.SkipWithError("render failed");
  }
  qelContextGetInfo(e.ctx, QEL_CONTEXT_ENGINE_STATISTICS, sizeof(after), &after, nullptr);
  state.counters["samples/s"] =
      benchmark::Counter(static_cast<double>(after.samples - before.samples), benchmark::Counter::kIsRate);
  state.counters["rays/s"] =
      benchmark::Counter(static_cast<double>(after.rays - before.rays), benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
}

void BM_EngineDirectLighting(benchmark::State& state) { engineRate(state, 0); }

// What a pass costs besides its samples: the scene described, the
// materials and lights compiled, the structures checked; one pixel rendered.
void BM_EnginePassOverhead(benchmark::State& state) {
  EngineSetup& e = engine();
  qelContextSetParameter1u(e.ctx, "threadlimit", 0);
  for (auto _ : state) {
    if (qelContextRenderTile(e.ctx, 0, 0, 0, 0) != QEL_SUCCESS) state.SkipWithError("render failed");
  }
}

void BM_EngineThreads(benchmark::State& state) { engineRate(state, static_cast<unsigned>(state.range(0))); }

// The bare loop: the same meshes in one Embree scene, a pinhole ray through
// every sample and a shadow ray to each light from its hit, in tiles on TBB.
struct BareSetup {
  RTCDevice device = nullptr;
  RTCScene rtc = nullptr;

  // Copies each mesh into buffers that Embree allocates. A geometry is committed once its buffers
  // are filled, and the scene after all are attached; that last commit builds the acceleration
  // structure, ahead of the timed loop.
  BareSetup() {
    device = rtcNewDevice(nullptr);
    rtc = rtcNewScene(device);
    for (const BenchMesh& m : scene().meshes) {
      RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
      auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                            12, m.positions.size() / 3));
      auto* t = static_cast<unsigned*>(
          rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 12, m.indices.size() / 3));
      std::copy(m.positions.begin(), m.positions.end(), v);
      std::copy(m.indices.begin(), m.indices.end(), t);
      rtcCommitGeometry(g);
      rtcAttachGeometry(rtc, g);
      // Drops only the local reference; the scene holds its own since the attach.
      rtcReleaseGeometry(g);
    }
    rtcCommitScene(rtc);
  }
};

BareSetup& bare() {
  static BareSetup b;
  return b;
}

// Derives the camera axes once, then traces the whole image in parallel tiles on every iteration.
// A thread count of 0 lets TBB choose.
void bareLoop(benchmark::State& state, unsigned threads) {
  BareSetup& b = bare();
  const BenchScene& s = scene();
  float f[3], r[3], u[3];
  // f points forward, r right and u up. Eye (0, 2.5, 6) and target (0, 0.5, 0) give f = (0,
  // -0.316, -0.949), r = (1, 0, 0) and u = (0, 0.949, -0.316). u needs no normalising, being the
  // cross product of two perpendicular unit vectors.
  for (int i = 0; i < 3; ++i) f[i] = s.at[i] - s.eye[i];
  float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  for (float& c : f) c /= fl;
  r[0] = f[1] * s.up[2] - f[2] * s.up[1];
  r[1] = f[2] * s.up[0] - f[0] * s.up[2];
  r[2] = f[0] * s.up[1] - f[1] * s.up[0];
  float rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  for (float& c : r) c /= rl;
  u[0] = r[1] * f[2] - r[2] * f[1];
  u[1] = r[2] * f[0] - r[0] * f[2];
  u[2] = r[0] * f[1] - r[1] * f[0];
  std::atomic<std::uint64_t> samples{0}, rays{0};
  tbb::task_arena arena(threads > 0 ? static_cast<int>(threads) : tbb::task_arena::automatic);
  for (auto _ : state) {
    arena.execute([&] { tbb::parallel_for(
        tbb::blocked_range2d<unsigned>(0, kHeight, 16, 0, kWidth, 16),
        [&](const tbb::blocked_range2d<unsigned>& tile) {
          // Counted locally and added to the shared atomics once per tile, so threads do not
          // contend on every ray.
          std::uint64_t n = 0, cast = 0, lit = 0;
          RTCIntersectContext context;
          rtcInitIntersectContext(&context);
          for (unsigned y = tile.rows().begin(); y != tile.rows().end(); ++y)
            for (unsigned x = tile.cols().begin(); x != tile.cols().end(); ++x)
              for (unsigned k = 0; k < kSamples; ++k) {
                // Position on the sensor, centred on 0. The two samples of a pixel sit at 0.25 and
                // 0.75 of its width; for x = 0 and k = 0, sx is about -17.96 of a half width of
                // 18. Below, sy is positive for the top row.
                float sx = ((x + (k + 0.5f) / kSamples) / kWidth * 2 - 1) * 0.5f * s.sensor;
                float sy = (1 - (y + 0.5f) / kHeight * 2) * 0.5f * s.sensor;
                float d[3];
                for (int i = 0; i < 3; ++i) d[i] = f[i] * s.focal + r[i] * sx + u[i] * sy;
                float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                RTCRayHit rh{};
                rh.ray.org_x = s.eye[0];
                rh.ray.org_y = s.eye[1];
                rh.ray.org_z = s.eye[2];
                // With a unit direction, tfar after a hit is the distance, which the hit point
                // below relies on.
                rh.ray.dir_x = d[0] / dl;
                rh.ray.dir_y = d[1] / dl;
                rh.ray.dir_z = d[2] / dl;
                rh.ray.tnear = 0;
                rh.ray.tfar = 1e30f;
                rh.ray.mask = 0xFFFFFFFF;
                // Embree writes geomID only on a hit. Left at the zero of the initialiser, a miss
                // would read as a hit on geometry 0.
                rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
                rtcIntersect1(b.rtc, &context, &rh);
                ++n;
                ++cast;
                // A miss counts as a sample with one ray; a hit adds one shadow ray per light,
                // three rays in all.
                if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) continue;
                float p[3] = {rh.ray.org_x + rh.ray.dir_x * rh.ray.tfar, rh.ray.org_y + rh.ray.dir_y * rh.ray.tfar,
                              rh.ray.org_z + rh.ray.dir_z * rh.ray.tfar};
                // Embree's geometric normal is not of unit length, hence the division by nl below.
                float ng[3] = {rh.hit.Ng_x, rh.hit.Ng_y, rh.hit.Ng_z};
                float nl = std::sqrt(ng[0] * ng[0] + ng[1] * ng[1] + ng[2] * ng[2]);
                for (const auto& l : s.lights) {
                  float w[3] = {l[0] - p[0], l[1] - p[1], l[2] - p[2]};
                  float dist = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
                  // Picks the side of the surface that faces the light, whichever way the normal
                  // points, so the offset origin does not start behind the surface and hit it.
                  float side = (w[0] * ng[0] + w[1] * ng[1] + w[2] * ng[2]) > 0 ? 1.0f : -1.0f;
                  RTCRay shadow{};
                  shadow.org_x = p[0] + side * 1e-4f * ng[0] / nl;
                  shadow.org_y = p[1] + side * 1e-4f * ng[1] / nl;
                  shadow.org_z = p[2] + side * 1e-4f * ng[2] / nl;
                  shadow.dir_x = w[0] / dist;
                  shadow.dir_y = w[1] / dist;
                  shadow.dir_z = w[2] / dist;
                  shadow.tnear = 0;
                  // Ends the ray just short of the light, so only geometry between the two points
                  // counts.
                  shadow.tfar = dist * 0.9999f;
                  shadow.mask = 0xFFFFFFFF;
                  rtcOccluded1(b.rtc, &context, &shadow);
                  ++cast;
                  // rtcOccluded1 sets tfar to minus infinity when something blocks the ray, so a
                  // value still at or above 0 means the light is visible.
                  if (shadow.tfar >= 0) ++lit;
                }
              }
          samples += n;
          rays += cast;
          // Nothing else reads lit; this keeps the compiler from dropping the work behind it.
          benchmark::DoNotOptimize(lit);
        },
        tbb::simple_partitioner()); });
  }
  // The totals cover all iterations, and kIsRate turns them into a rate per second.
  state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples.load()), benchmark::Counter::kIsRate);
  state.counters["rays/s"] = benchmark::Counter(static_cast<double>(rays.load()), benchmark::Counter::kIsRate);
  state.counters["triangles"] = static_cast<double>(scene().triangles());
  state.counters["threads"] = threads;
}

void BM_BareEmbreeLoop(benchmark::State& state) { bareLoop(state, 0); }

void BM_BareEmbreeLoopThreads(benchmark::State& state) { bareLoop(state, static_cast<unsigned>(state.range(0))); }

// Powers of two below the core count, then the count itself: 12 cores give 1, 2, 4, 8, 12, and 8
// cores give 1, 2, 4, 8 without a repeat. hardware_concurrency may return 0, which is taken as 1.
void threadArgs(benchmark::internal::Benchmark* b) {
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned t = 1; t < cores; t *= 2) b->Arg(t);
  b->Arg(cores);
}

}  // namespace

// The work is spread over several threads, so rates must use wall time and not the calling
// thread's CPU time.
BENCHMARK(BM_BareEmbreeLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EnginePassOverhead)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EngineDirectLighting)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// The bare loop runs here with one thread only, as the counterpart of the first BM_EngineThreads
// run.
BENCHMARK(BM_BareEmbreeLoopThreads)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EngineThreads)->Apply(threadArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
