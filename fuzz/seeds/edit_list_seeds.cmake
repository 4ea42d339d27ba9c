# cmake -DPROTOC=... -DIMPORT_DIR=... -DPROTOS=a.proto,b.proto -DFIXTURES=<dir> -P edit_list_seeds.cmake SEED_FOLDER
# Encodes the edit-list text fixtures of the message tests into seeds, with
# the tests' own encoding step.
string(REPLACE "," ";" PROTOS "${PROTOS}")
math(EXPR _last "${CMAKE_ARGC} - 1")
set(_out "${CMAKE_ARGV${_last}}")
file(GLOB _fixtures "${FIXTURES}/edit_list_*.txtpb")
foreach(_in ${_fixtures})
  get_filename_component(_name ${_in} NAME_WE)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DPROTOC=${PROTOC} -DIMPORT_DIR=${IMPORT_DIR} "-DPROTOS=${PROTOS}"
            -DTYPE=orvane_editing_filters.EditList -DINPUT=${_in} -DOUTPUT=${_out}/${_name}
            -P ${FIXTURES}/../encode_fixture.cmake
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cannot encode ${_in}")
  endif()
endforeach()
