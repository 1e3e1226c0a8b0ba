# The location command's tables: countries.dat, locations.dat and
# time_zones.dat, generated at build time from the published location data
# into module/data/ (the folder the sky's location UI hands to
# "marloxLocation -path"), with the data's attribution notice in
# module/licenses/. Included from src/CMakeLists.txt after marlox_core is
# defined.

set(LOCATION_DATA_DIR ${MODULE_DIR}/data)
set(LOCATION_NOTICE ${MODULE_DIR}/licenses/locations-NOTICE)
set(LOCATION_GENERATOR ${CMAKE_CURRENT_SOURCE_DIR}/lights/tools/gen_location_tables.py)
set(LOCATION_SOURCES
  ${SHARED_DATA_DIR}/locations/countries.csv
  ${SHARED_DATA_DIR}/locations/locations.csv
  ${SHARED_DATA_DIR}/locations/time_zones.csv
  ${SHARED_DATA_DIR}/locations/README.md)
set(LOCATION_OUTPUTS
  ${LOCATION_DATA_DIR}/countries.dat
  ${LOCATION_DATA_DIR}/locations.dat
  ${LOCATION_DATA_DIR}/time_zones.dat
  ${LOCATION_NOTICE})
add_custom_command(
  OUTPUT ${LOCATION_OUTPUTS}
  COMMAND /usr/bin/python3 ${LOCATION_GENERATOR} ${SHARED_DATA_DIR} ${LOCATION_DATA_DIR} ${LOCATION_NOTICE}
  DEPENDS ${LOCATION_GENERATOR} ${LOCATION_SOURCES}
  COMMENT "Generating the location tables"
  VERBATIM)
add_custom_target(marlox_location_data DEPENDS ${LOCATION_OUTPUTS})
add_dependencies(marlox_core marlox_location_data)
