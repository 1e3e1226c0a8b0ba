// The binding for programs linked to the renderer libraries directly (the
// unit tests): there is nothing to bind.

#include "wrapper/RendererImports.h"

namespace mxo {

void setRendererCoreLibrary(void*) {}

}  // namespace mxo
