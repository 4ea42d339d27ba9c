# add_areas(PREFIX AREA...): adds each area folder (relative to the calling
# folder) that has a CMakeLists.txt. The cache list <PREFIX>_ONLY, when not
# empty, keeps only the areas it names. A macro, so that the areas are added
# from the calling folder's own scope.
macro(add_areas prefix)
  set(${prefix}_ONLY "" CACHE STRING "Build only these areas (semicolon list); empty builds all")
  foreach(_area ${ARGN})
    if(${prefix}_ONLY AND NOT _area IN_LIST ${prefix}_ONLY)
      continue()
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_area}/CMakeLists.txt)
      add_subdirectory(${_area})
    endif()
  endforeach()
endmacro()
