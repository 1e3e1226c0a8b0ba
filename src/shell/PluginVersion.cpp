#include "shell/PluginVersion.h"
