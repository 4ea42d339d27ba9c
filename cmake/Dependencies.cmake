# Every outside library the deliverables call, found once here so that the
# subsystems only link the imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Protobuf REQUIRED)
# Only OpenCV's core, imgproc and video modules are installed (no CMake package).
find_path(OpenCV_INCLUDE_DIR NAMES opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(_cv core imgproc video)
  find_library(OpenCV_${_cv}_LIBRARY NAMES opencv_${_cv} REQUIRED)
  add_library(opencv::${_cv} UNKNOWN IMPORTED)
  set_target_properties(opencv::${_cv} PROPERTIES
    IMPORTED_LOCATION ${OpenCV_${_cv}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${OpenCV_INCLUDE_DIR})
endforeach()
file(STRINGS ${OpenCV_INCLUDE_DIR}/opencv2/core/version.hpp _cv_major REGEX "define CV_VERSION_MAJOR")
string(REGEX MATCH "[0-9]+" OpenCV_VERSION "${_cv_major}")
# OpenJDK 17 (headless: no AWT); its jni.h and libjvm for in-process JVM tests.
if(NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
find_package(Java 17 REQUIRED COMPONENTS Development)


pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FRIBIDI  REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(CAIRO    REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PIXMAN   REQUIRED IMPORTED_TARGET pixman-1)
pkg_check_modules(PCRE     REQUIRED IMPORTED_TARGET libpcre)
pkg_check_modules(LZMA     REQUIRED IMPORTED_TARGET liblzma)
pkg_check_modules(EGL      REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2   REQUIRED IMPORTED_TARGET glesv2)

# Debian installs Halide 14 under versioned package folders.
find_package(Halide 14 REQUIRED
  PATHS /usr/lib/x86_64-linux-gnu/cmake/Halide14 /usr/lib/cmake/Halide14
  PATH_SUFFIXES Halide14)

# The LZMA SDK's one-shot decoder header that Debian ships with lzma-dev.
find_path(LZMA_SDK_INCLUDE_DIR NAMES LzmaDec.h PATH_SUFFIXES lzma)

message(STATUS "dependencies: protobuf ${Protobuf_VERSION}, OpenCV ${OpenCV_VERSION}, "
               "Halide ${Halide_VERSION}, curl ${CURL_VERSION_STRING}, JNI ${JNI_INCLUDE_DIRS}")

if(BUILD_TESTING)
  add_executable(dependency_check ${CMAKE_CURRENT_LIST_DIR}/depcheck/depcheck.cpp)
  target_link_libraries(dependency_check PRIVATE
    ZLIB::ZLIB PNG::PNG JPEG::JPEG Freetype::Freetype CURL::libcurl OpenSSL::Crypto
    protobuf::libprotobuf opencv::core opencv::imgproc opencv::video JNI::JNI
    PkgConfig::HARFBUZZ PkgConfig::FRIBIDI PkgConfig::CAIRO PkgConfig::PIXMAN
    PkgConfig::PCRE PkgConfig::LZMA test_egl Halide::Halide)
  add_test(NAME dependency_check COMMAND dependency_check)
endif()
