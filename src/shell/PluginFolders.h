#pragma once
// The plug-in's folders: the renderer's trace folder and shader cache under
// the user's local data folder, the project's source-images folder and the
// plug-in's root folder; and whether shaders are cached. They call the host:
// use them on its main thread.

#include <ctime>
#include <string>

#include <maya/MString.h>

// The renderer API version, as it names the shader cache's folder.
inline constexpr unsigned kShaderCacheApiVersion = 0x10028200u;

// The folder for renderer traces: QEL_MAYA_TRACE_PATH as the host reports it
// when set (nothing is created then), else
// <local data>/TolvanePelorin/Maya/Trace/<stamp>, created with its parents,
// the stamp being the local time of the first such call in the process
// (yy.mm.dd-hh.mm), so that one session writes all its traces into one
// folder. Empty when no folder can be had.
MString getTracePath();

// The shader cache: <local data>/TolvanePelorin/Maya/ShaderCache/API_10028200/,
// created with its parents, with the separator at the end; when that cannot be
// had, MX_SHADER_CACHE_PATH as the host reports it (empty when not set).
MString getShaderCachePath();

// True when the shader-cache folder holds cached shaders (any file in it).
bool hasCachedShaders();

// The project's source-images folder, resolved to a full path.
MString getSourceImagesPath();

// The plug-in's root folder: the folder that holds the plug-ins folder with
// this module (so <root>/icons and <root>/shaders), from the host's record
// of where the plug-in was loaded; "." when the host does not know. Fixed by
// the first call.
MString pluginRootPath();

// The trace folder's stamp for a local time: "%02d.%02d.%02d-%02d.%02d" of
// the year less 100, the month, the day, the hour and the minute.
std::string traceFolderStamp(const std::tm& localTime);

// Tests: forget the trace stamp and the plug-in root.
void resetPluginFolderCaches();
