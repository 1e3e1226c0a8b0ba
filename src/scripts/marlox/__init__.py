"""Script package of the Tolvane Pelorin render plug-in.

Modules:
    marloxUpdate  the update check run at every load of the plug-in
    marloxUtils   the shader-cache environment, set at every load
    marloxMenu    the plug-in's menu in the main window
"""

PLUGIN_NAME = "Tolvane Pelorin"
PLUGIN_VERSION = "2.2.4.0"
