# The sky: tables generated from the published data at build time, compiled
# into marlox_core; the row loop of the sky image on OpenMP; the data
# licences shipped with the module. Included from src/CMakeLists.txt after
# marlox_core is defined.

set(SKY_DATA_FILES
  sky/hosek-wilkie/sky_config.csv
  sky/hosek-wilkie/sky_radiance.csv
  sky/hosek-wilkie/solar_radiance.csv
  sky/hosek-wilkie/limb_darkening.csv
  sky/hosek-wilkie/solar_reference.csv
  sky/cie1931/cie1931_2deg_xyz_1nm.csv
  sky/smits/smits_reflectance.csv
  solar/spa/earth_L0.csv solar/spa/earth_L1.csv solar/spa/earth_L2.csv
  solar/spa/earth_L3.csv solar/spa/earth_L4.csv solar/spa/earth_L5.csv
  solar/spa/earth_B0.csv solar/spa/earth_B1.csv
  solar/spa/earth_R0.csv solar/spa/earth_R1.csv solar/spa/earth_R2.csv
  solar/spa/earth_R3.csv solar/spa/earth_R4.csv
  solar/spa/nutation.csv)
list(TRANSFORM SKY_DATA_FILES PREPEND ${SHARED_DATA_DIR}/)

set(SKY_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/lights/generated)
set(SKY_GENERATOR ${CMAKE_CURRENT_SOURCE_DIR}/lights/tools/gen_sky_tables.py)
file(MAKE_DIRECTORY ${SKY_GENERATED_DIR})
add_custom_command(
  OUTPUT ${SKY_GENERATED_DIR}/SkyTables.h ${SKY_GENERATED_DIR}/SkyTables.cpp
  COMMAND /usr/bin/python3 ${SKY_GENERATOR} ${SHARED_DATA_DIR}
          ${SKY_GENERATED_DIR}/SkyTables.h ${SKY_GENERATED_DIR}/SkyTables.cpp
  DEPENDS ${SKY_GENERATOR} ${SKY_DATA_FILES}
  COMMENT "Generating the sky and solar-position tables"
  VERBATIM)
target_sources(marlox_core PRIVATE ${SKY_GENERATED_DIR}/SkyTables.cpp ${SKY_GENERATED_DIR}/SkyTables.h)
target_include_directories(marlox_core PRIVATE ${SKY_GENERATED_DIR})

# Only the sky image's row loop is parallel; -fopenmp stays on that file.
find_package(OpenMP REQUIRED COMPONENTS CXX)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/lights/SkyBuilder.cpp
  PROPERTIES COMPILE_OPTIONS "${OpenMP_CXX_FLAGS}")
# The runtime only (threads are already linked): not the static pthread stub
# the OpenMP module lists. That is GNU's libgomp for g++, LLVM's libomp for
# clang (the fuzz build).
if(OpenMP_gomp_LIBRARY)
  target_link_libraries(marlox_core PUBLIC ${OpenMP_gomp_LIBRARY})
else()
  target_link_libraries(marlox_core PUBLIC ${OpenMP_omp_LIBRARY})
endif()

# The licences of the data the tables come from travel with the module.
set(SKY_LICENSE_DIR ${MODULE_DIR}/licenses)
add_custom_command(
  OUTPUT ${SKY_LICENSE_DIR}/hosek-wilkie-LICENSE ${SKY_LICENSE_DIR}/cie1931-LICENSE-pbrt-v3
         ${SKY_LICENSE_DIR}/smits-LICENSE ${SKY_LICENSE_DIR}/spa-LICENSE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SKY_LICENSE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${SHARED_DATA_DIR}/sky/hosek-wilkie/LICENSE ${SKY_LICENSE_DIR}/hosek-wilkie-LICENSE
  COMMAND ${CMAKE_COMMAND} -E copy ${SHARED_DATA_DIR}/sky/cie1931/LICENSE-pbrt-v3 ${SKY_LICENSE_DIR}/cie1931-LICENSE-pbrt-v3
  COMMAND ${CMAKE_COMMAND} -E copy ${SHARED_DATA_DIR}/sky/smits/LICENSE ${SKY_LICENSE_DIR}/smits-LICENSE
  COMMAND ${CMAKE_COMMAND} -E copy ${SHARED_DATA_DIR}/solar/spa/LICENSE ${SKY_LICENSE_DIR}/spa-LICENSE
  DEPENDS ${SHARED_DATA_DIR}/sky/hosek-wilkie/LICENSE ${SHARED_DATA_DIR}/sky/cie1931/LICENSE-pbrt-v3
          ${SHARED_DATA_DIR}/sky/smits/LICENSE ${SHARED_DATA_DIR}/solar/spa/LICENSE
  COMMENT "Copying the sky data licences into the module"
  VERBATIM)
add_custom_target(marlox_sky_licenses
  DEPENDS ${SKY_LICENSE_DIR}/hosek-wilkie-LICENSE ${SKY_LICENSE_DIR}/cie1931-LICENSE-pbrt-v3
          ${SKY_LICENSE_DIR}/smits-LICENSE ${SKY_LICENSE_DIR}/spa-LICENSE)
add_dependencies(marlox_core marlox_sky_licenses)
