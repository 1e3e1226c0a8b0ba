"""Script package of the Tolvane Pelorin render plug-in.

Modules:
    marloxUpdate  the update check run at every load of the plug-in
    marloxUtils   the shader-cache environment, set at every load
    marloxMenu    the plug-in's menu in the main window
    marloxPackaging  the packaging settings (update endpoint), written into
                  the module by the build; absent from the sources
"""

PLUGIN_NAME = "Tolvane Pelorin"
PLUGIN_VERSION = "2.2.4.0"
# The renderer API version the plug-in is built for; it names the shader
# cache's folder, as the plug-in's own code names it (kShaderCacheApiVersion).
RENDERER_API_VERSION = 0x10028200
