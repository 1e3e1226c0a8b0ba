#pragma once
// Binding of the renderer SDK's functions. The module calls the renderer
// through stubs that resolve each function on its first call, so that the
// module loads even when the renderer libraries are missing; the shell binds
// the stubs to the core library it loaded (loadRendererLibrary) and unbinds
// them when it frees it. A call made while nothing is bound returns
// QEL_ERROR_INTERNAL_ERROR and names the function once on stderr.
//
// Unit tests link the renderer libraries directly, where binding does
// nothing.

namespace mxo {

// Core functions resolve from this library handle (from dlopen); null
// unbinds and forgets every resolved entry point. The material-support
// library is opened on its first use, by name, from the folders of PATH (the
// shell puts module/bin first) and then beside the core library. Unbinding
// also closes the support library it opened.
void setRendererCoreLibrary(void* handle);

}  // namespace mxo
