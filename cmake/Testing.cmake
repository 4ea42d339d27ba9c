# add_gtest(NAME SOURCES... LIBS ... [PER_TEST])
# Builds a GoogleTest program and registers it with CTest. With PER_TEST every
# test case runs in its own process (for code with process-wide singletons).
include(GoogleTest)
option(OPTIMIZE_TEST_SOURCES "Compile the test programs' own sources with the build's optimisation" OFF)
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
