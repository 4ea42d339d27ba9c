# The second router's databases of OpenStreetMap extracts, for tests that
# compare routes with it (Debian routino: planetsplitter, routino-router).
#
# wayline_routino_map(<name> <extract>) writes the database of <extract>
# into ${WAYLINE_ROUTINO_ROOT}/<name>/ with file prefix <name> (target
# wayline_routino_<name>, part of the default build). No node is pruned
# (only isolated fragments), so that its routes list every node they drive
# through.
set(_osm "${PROJECT_SOURCE_DIR}/../shared/data/osm")
if(NOT EXISTS "${_osm}")
  set(_osm "${PROJECT_SOURCE_DIR}/../../shared/data/osm")
endif()
set(WAYLINE_OSM_DATA "${_osm}" CACHE PATH "Folder of the OpenStreetMap extracts")
set(WAYLINE_ROUTINO_ROOT "${CMAKE_BINARY_DIR}/wayline/routino")
find_program(ROUTINO_PLANETSPLITTER planetsplitter)
find_program(ROUTINO_ROUTER routino-router)

function(wayline_routino_map name extract)
  if(NOT ROUTINO_PLANETSPLITTER OR NOT EXISTS "${extract}")
    message(STATUS "routino database ${name}: planetsplitter or ${extract} missing, not made")
    return()
  endif()
  set(dir "${WAYLINE_ROUTINO_ROOT}/${name}")
  add_custom_command(OUTPUT "${dir}/${name}-segments.mem"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${ROUTINO_PLANETSPLITTER} --dir=${dir} --prefix=${name} --tagging=/usr/share/routino/tagging.xml
            --prune-none --prune-isolated=500 --loggable "${extract}" > "${dir}/planetsplitter.log"
    DEPENDS "${extract}"
    COMMENT "routino database of ${name}"
    VERBATIM)
  add_custom_target(wayline_routino_${name} ALL DEPENDS "${dir}/${name}-segments.mem")
endfunction()
