// The engine's entry points (kelvane.h). Nothing escapes them: failures
// become statuses.

#include <new>

#include <TolvanePelorin/kelvane.h>

#include "engine/Composites.h"
#include "engine/PostEffects.h"
#include "engine/Renderer.h"

namespace {

// Runs body and turns anything it throws into a status, since an exception must not cross the C
// interface. Arguments that body dereferences have to be checked before the call: a null pointer
// is not a C++ exception and would not be caught here.
template <class Body>
qel_int guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return QEL_ERROR_OUT_OF_SYSTEM_MEMORY;
  } catch (...) {
    return QEL_ERROR_INTERNAL_ERROR;
  }
}

}  // namespace

extern "C" {

KELVANE_API qel_int kelvaneGetEngineInfo(kelvane_engine_info* out_info) {
  if (!out_info) return QEL_ERROR_INVALID_PARAMETER;
  out_info->api_version = QEL_API_VERSION;
  out_info->name = "Kelvane";
  out_info->device_mask = QEL_CREATION_FLAGS_DEVICE_MASK;
  return QEL_SUCCESS;
}

KELVANE_API qel_int kelvaneCreateRenderer(kelvane_renderer** out_renderer) {
  if (!out_renderer) return QEL_ERROR_INVALID_PARAMETER;
  *out_renderer = nullptr;
  // The output is already null at this point, so a creation that throws leaves no stale pointer
  // with the caller.
  return guarded([&] {
    kelvane::watchProcessExit();
    *out_renderer = new kelvane_renderer();
    return QEL_SUCCESS;
  });
}

KELVANE_API qel_int kelvaneDeleteRenderer(kelvane_renderer* renderer) {
  // Null is reported as an error, although delete itself would accept it.
  if (!renderer) return QEL_ERROR_INVALID_OBJECT;
  delete renderer;
  return QEL_SUCCESS;
}

KELVANE_API qel_int kelvaneRender(kelvane_renderer* renderer, const kelvane_scene* scene, qel_uint width,
                                  qel_uint height, const kelvane_output* outputs, size_t output_count,
                                  const kelvane_region* region, uint64_t pass) {
  if (!renderer) return QEL_ERROR_INVALID_OBJECT;
  if (!scene) return QEL_ERROR_INVALID_PARAMETER;
  // Size, outputs, region and pass go on as given; just the two pointers dereferenced here are
  // checked above.
  return guarded(
      [&] { return kelvane::renderPass(*renderer, *scene, width, height, outputs, output_count, region, pass); });
}

KELVANE_API qel_int kelvaneGetStatistics(const kelvane_renderer* renderer, kelvane_statistics* out_statistics) {
  // The handle is tested first, so with both arguments null the answer is the invalid object
  // status.
  if (!renderer) return QEL_ERROR_INVALID_OBJECT;
  if (!out_statistics) return QEL_ERROR_INVALID_PARAMETER;
  *out_statistics = renderer->statistics;
  return QEL_SUCCESS;
}

KELVANE_API qel_int kelvaneResolve(const float* src, float* dst, qel_uint width, qel_uint height,
                                   const kelvane_post_effect* effects, size_t effect_count,
                                   const kelvane_tone_settings* tone, qel_bool no_display_gamma) {
  // Checked here because tone is passed on as a reference; src, dst and effects are handed over as
  // they come.
  if (!tone) return QEL_ERROR_INVALID_PARAMETER;
  return guarded(
      [&] { return kelvane::resolve(src, dst, width, height, effects, effect_count, *tone, no_display_gamma != 0); });
}

KELVANE_API qel_int kelvaneCompositeCompute(const kelvane_composite* nodes, size_t node_count, size_t root,
                                            float* dst, qel_uint width, qel_uint height, qel_uint components) {
  // No checks are needed before this call: computeComposite tests the pointers, sizes and root
  // itself.
  return guarded([&] { return kelvane::computeComposite(nodes, node_count, root, dst, width, height, components); });
}

}  // extern "C"
