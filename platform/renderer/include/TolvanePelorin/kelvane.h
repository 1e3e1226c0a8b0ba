#ifndef TOLVANEPELORIN_KELVANE_H
#define TOLVANEPELORIN_KELVANE_H
/*
 * The render-engine library, libKelvane64. The core loads it by name when a
 * client registers it (qelRegisterPlugin) and asks it to describe itself; a
 * library without kelvaneGetEngineInfo is no render engine.
 */

#include <TolvanePelorin/qel.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef KELVANE_API
#define KELVANE_API __attribute__((visibility("default")))
#endif

typedef struct kelvane_engine_info {
  qel_uint api_version;  /* QEL_API_VERSION of the core it was built for */
  const char* name;      /* the engine's name */
  qel_uint device_mask;  /* creation-flag bits of the devices it can drive */
} kelvane_engine_info;

KELVANE_API qel_int kelvaneGetEngineInfo(kelvane_engine_info* out_info);

#ifdef __cplusplus
}
#endif

#endif /* TOLVANEPELORIN_KELVANE_H */
