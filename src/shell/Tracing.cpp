/*
 * Takes the trace folder from the environment, creates it and switches the renderer's global
 * tracing off, to that folder, then on. The result of switching off is ignored; the later calls
 * decide the return value.
 */
#include "shell/Tracing.h"

#include <string>

#include <TolvanePelorin/qel.h>

#include "shell/os/Environment.h"
#include "shell/os/Folders.h"

bool setupRendererTracing() {
  const std::optional<std::string> folder = os::getEnv("MX_TRACE_OUTPUT");
  if (!folder) return false;
  if (os::createFolder(*folder) == os::CreateFolderResult::Failed) return false;

  // The global settings are those of no context.
  qelContextSetParameter1u(nullptr, "tracing", 0);
  if (qelContextSetParameterString(nullptr, "tracingfolder", folder->c_str()) != QEL_SUCCESS) return false;
  return qelContextSetParameter1u(nullptr, "tracing", 1) == QEL_SUCCESS;
}
