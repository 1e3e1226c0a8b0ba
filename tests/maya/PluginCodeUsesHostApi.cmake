# Plug-in code reaches the host only through its public API (<maya/...>):
# the stand-in's session, testing and internal headers are not the host's,
# so nothing under the plug-in's source folder may include or name them.
# Run as: cmake -DSOURCE_DIR=<src> -P PluginCodeUsesHostApi.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "#include *[<\"](mayahost/|internal/Access|internal/Kinds)|mayahost::")
  foreach(line IN LISTS lines)
    string(APPEND found "${source}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "plug-in code uses what the host does not have:\n${found}")
endif()
