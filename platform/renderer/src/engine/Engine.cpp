// The render engine. It only describes itself for now; the core counts the
// passes it is asked to render.

#include <TolvanePelorin/kelvane.h>

extern "C" KELVANE_API qel_int kelvaneGetEngineInfo(kelvane_engine_info* out_info) {
  if (!out_info) return QEL_ERROR_INVALID_PARAMETER;
  out_info->api_version = QEL_API_VERSION;
  out_info->name = "Kelvane";
  out_info->device_mask = QEL_CREATION_FLAGS_DEVICE_MASK;
  return QEL_SUCCESS;
}
