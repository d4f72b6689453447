# Helpers shared by the subdirectories. Tests, fuzz targets and benchmarks
# exist only with BUILD_TESTING: a subsystem adds its tests/, fuzz/ and
# bench/ with quorvale_add_checks(), which adds fuzz/ and bench/ only under
# QUORVALE_FUZZ and QUORVALE_BENCH, themselves off without BUILD_TESTING.

# quorvale_add_checks()
# Adds the calling folder's tests/, fuzz/ and bench/, those it has.
function(quorvale_add_checks)
  foreach(folder tests fuzz bench)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      continue()
    endif()
    if((folder STREQUAL "tests" AND BUILD_TESTING) OR (folder STREQUAL "fuzz" AND QUORVALE_FUZZ)
       OR (folder STREQUAL "bench" AND QUORVALE_BENCH))
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()

macro(_quorvale_require_testing name)
  if(NOT BUILD_TESTING)
    message(FATAL_ERROR "${name} is a test target, but BUILD_TESTING is OFF: "
                        "add its folder inside if(BUILD_TESTING) ... endif()")
  endif()
endmacro()

# quorvale_unit_test(NAME SOURCES <files...> LIBS <targets...>)
# A GoogleTest executable whose tests are registered with CTest (label "unit").
# A parameterised test is named by its suite's name generator (case_name.h),
# never by its parameter's printed value, which for a struct is its bytes.
function(quorvale_unit_test name)
  _quorvale_require_testing(${name})
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
endfunction()

# quorvale_fuzz_target(NAME SOURCES <files...> LIBS <targets...>)
# A libFuzzer executable (only configured with QUORVALE_FUZZ).
function(quorvale_fuzz_target name)
  _quorvale_require_testing(${name})
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# quorvale_benchmark(NAME SOURCES <files...> LIBS <targets...>)
# A Google Benchmark executable (built when the library is found).
function(quorvale_benchmark name)
  _quorvale_require_testing(${name})
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
