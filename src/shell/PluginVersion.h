#pragma once
// The plug-in's identity towards the host and the renderer.

namespace marlox {

// Product name as shown to the user in messages and dialogs.
inline constexpr const char* kProductName = "Tolvane Pelorin";
// The module's name in the host (the library's base name).
inline constexpr const char* kPluginName = "TolvanePelorin";
inline constexpr const char* kPluginVendor = "Brellan";
inline constexpr const char* kPluginVersion = "2.2.4.0";
inline constexpr const char* kRequiredApiVersion = "Any";
// The host API version the module was built against (exported as MApiVersion).
inline constexpr const char* kHostApiVersion = "201700";
// The renderer SDK API version passed to context creation.
inline constexpr unsigned int kRendererApiVersion = 0x10028200u;

}  // namespace marlox
