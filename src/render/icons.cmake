# The plug-in's icons folder: one icon for each node type, named after the
# type, and Default.png, drawn at build time by render/tools/gen_node_icons.cpp
# into module/icons, where the swatch renderer looks for them. Included from
# render.cmake.

set(NODE_ICON_TYPES
  QELMaterial QELBlendMaterial QELUberMaterial QELDisplacement QELFresnel QELArithmetic QELChecker QELDot
  QELBlendValue QELGradient QELLookup QELTexture QELFresnelSchlick QELNoise QELPassthrough QELBump QELNormal
  QELVolumeMaterial QELSubsurfaceMaterial QELTransparentMaterial QELShadowCatcherMaterial TolvanePelorinGlobals
  QELRenderPass QELIBL QELSky QELIES QELEnvLight)

add_executable(gen_node_icons ${CMAKE_CURRENT_SOURCE_DIR}/render/tools/gen_node_icons.cpp)
target_link_libraries(gen_node_icons PRIVATE PkgConfig::OpenImageIO)
set_target_properties(gen_node_icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/render/tools)
project_warnings(gen_node_icons)

set(NODE_ICONS_DIR ${MODULE_DIR}/icons)
set(NODE_ICON_FILES ${NODE_ICONS_DIR}/Default.png)
foreach(type ${NODE_ICON_TYPES})
  list(APPEND NODE_ICON_FILES ${NODE_ICONS_DIR}/${type}.png)
endforeach()
add_custom_command(
  OUTPUT ${NODE_ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NODE_ICONS_DIR}
  COMMAND gen_node_icons ${NODE_ICONS_DIR} ${NODE_ICON_TYPES}
  DEPENDS gen_node_icons
  COMMENT "Drawing the node icons"
  VERBATIM)
add_custom_target(marlox_node_icons DEPENDS ${NODE_ICON_FILES})
add_dependencies(marlox_core marlox_node_icons)
