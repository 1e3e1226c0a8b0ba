# The render stamp's bitmap font, generated at build time from the Debian
# package fonts-dejavu-core with FreeType (render/tools/gen_stamp_font.cpp),
# and compiled into marlox_core. The font's licence is carried by the
# generated source and ships with the module. Included from
# src/CMakeLists.txt after marlox_core is defined.

find_package(PkgConfig REQUIRED)
pkg_check_modules(FreeType REQUIRED IMPORTED_TARGET freetype2)
find_file(STAMP_FONT_FILE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH REQUIRED)
find_file(STAMP_FONT_LICENSE copyright PATHS /usr/share/doc/fonts-dejavu-core NO_DEFAULT_PATH REQUIRED)

add_executable(gen_stamp_font ${CMAKE_CURRENT_SOURCE_DIR}/render/tools/gen_stamp_font.cpp)
target_link_libraries(gen_stamp_font PRIVATE PkgConfig::FreeType)
set_target_properties(gen_stamp_font PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/render/tools)
project_warnings(gen_stamp_font)

set(STAMP_FONT_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/render/generated/StampFont.cpp)
add_custom_command(
  OUTPUT ${STAMP_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/render/generated
  COMMAND gen_stamp_font ${STAMP_FONT_FILE} ${STAMP_FONT_LICENSE} ${STAMP_FONT_SOURCE}
  DEPENDS gen_stamp_font ${STAMP_FONT_FILE} ${STAMP_FONT_LICENSE}
  COMMENT "Generating the render stamp's font"
  VERBATIM)
target_sources(marlox_core PRIVATE ${STAMP_FONT_SOURCE})

set(STAMP_FONT_MODULE_LICENSE ${MODULE_DIR}/licenses/dejavu-fonts-LICENSE)
add_custom_command(
  OUTPUT ${STAMP_FONT_MODULE_LICENSE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MODULE_DIR}/licenses
  COMMAND ${CMAKE_COMMAND} -E copy ${STAMP_FONT_LICENSE} ${STAMP_FONT_MODULE_LICENSE}
  DEPENDS ${STAMP_FONT_LICENSE}
  COMMENT "Copying the render stamp font's licence into the module"
  VERBATIM)
add_custom_target(marlox_stamp_font_license DEPENDS ${STAMP_FONT_MODULE_LICENSE})
add_dependencies(marlox_core marlox_stamp_font_license)

# Image files are written through OpenImageIO.
pkg_check_modules(OpenImageIO REQUIRED IMPORTED_TARGET GLOBAL OpenImageIO)
target_link_libraries(marlox_core PUBLIC PkgConfig::OpenImageIO)

# The Viewport 2.0 effects of the render override, copied into module/shaders.
set(MODULE_SHADERS_DIR ${MODULE_DIR}/shaders)
add_custom_target(marlox_shaders ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/shaders ${MODULE_SHADERS_DIR}
  COMMENT "Copying the viewport effects into the module")
add_dependencies(marlox_core marlox_shaders)

# The node icons of the icons folder.
include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)
