# add_gtest(NAME SOURCES... LIBS ... [PER_TEST])
# Builds a GoogleTest program and registers it with CTest. With PER_TEST every
# test case runs in its own process (for code with process-wide singletons).
include(GoogleTest)
option(OPTIMIZE_TEST_SOURCES "Compile the test programs' own sources with the build's optimisation" OFF)
# The test framework's header, precompiled once for the test programs of
# each set of folder compile options: reading it took about a second of each
# test source's compile. A program takes the precompiled header of a target
# made with its folder's options (its own sources are compiled with them:
# no optimisation unless OPTIMIZE_TEST_SOURCES). A program given options of
# its own that change the compiler's predefined macros (a sanitizer, say)
# turns it off with the target property DISABLE_PRECOMPILE_HEADERS.
option(PRECOMPILE_TEST_FRAMEWORK "Precompile the test framework's header once for the test programs" ON)
function(_test_framework_pch out)
  get_directory_property(options COMPILE_OPTIONS)
  string(MD5 key "${options}")
  string(SUBSTRING "${key}" 0 10 key)
  set(donor test_framework_pch_${key})
  if(NOT TARGET ${donor})
    file(WRITE ${CMAKE_BINARY_DIR}/${donor}.cpp "int main() { return 0; }\n")
    add_executable(${donor} ${CMAKE_BINARY_DIR}/${donor}.cpp)
    target_link_libraries(${donor} PRIVATE GTest::gtest)
    if(NOT OPTIMIZE_TEST_SOURCES)
      target_compile_options(${donor} PRIVATE -O0)
    endif()
    target_precompile_headers(${donor} PRIVATE <gtest/gtest.h>)
  endif()
  set(${out} ${donor} PARENT_SCOPE)
endfunction()

function(add_gtest name)
  cmake_parse_arguments(T "PER_TEST" "WORKING_DIRECTORY" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # The test program's own sources are compiled without optimisation (the
  # libraries under test keep theirs): their assertion macros and fixtures
  # compile in about half the time, and they run only a small share of the
  # tests' time.
  if(NOT OPTIMIZE_TEST_SOURCES)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(BUILD_TESTING AND PRECOMPILE_TEST_FRAMEWORK)
    _test_framework_pch(donor)
    target_precompile_headers(${name} REUSE_FROM ${donor})
    # (C sources of a test program, such as a library's own C files built
    # in, take no C++ header.)
    foreach(source ${T_SOURCES})
      if(source MATCHES "\\.c$")
        set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(T_PER_TEST)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${T_WORKING_DIRECTORY}
      PROPERTIES ENVIRONMENT "${T_ENV}")
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
    if(T_ENV)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENV}")
    endif()
  endif()
endfunction()

# add_bench(NAME SOURCES... LIBS ...): a Google Benchmark program (not run by CTest).
function(add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(BUILD_BENCHMARKS)
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  endif()
endfunction()
