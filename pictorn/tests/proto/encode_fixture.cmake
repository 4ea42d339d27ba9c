# Turns a text-format fixture into wire bytes with protoc's own encoder:
#   cmake -DPROTOC=... -DIMPORT_DIR=... -DPROTOS="a.proto;b.proto" -DTYPE=pkg.Msg
#         -DINPUT=in.txtpb -DOUTPUT=out.bin [-DEXTRA_IMPORT_DIR=dir] -P encode_fixture.cmake
# EXTRA_IMPORT_DIR is a second import root; PROTOS may name files below it.
set(_extra)
if(EXTRA_IMPORT_DIR)
  set(_extra -I ${EXTRA_IMPORT_DIR})
endif()
execute_process(
  COMMAND ${PROTOC} -I ${IMPORT_DIR} ${_extra} --encode=${TYPE} ${PROTOS}
  WORKING_DIRECTORY ${IMPORT_DIR}
  INPUT_FILE ${INPUT}
  OUTPUT_FILE ${OUTPUT}
  RESULT_VARIABLE _rc
  ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "protoc --encode=${TYPE} ${INPUT} failed: ${_err}")
endif()
