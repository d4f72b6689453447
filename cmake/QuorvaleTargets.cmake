# Helpers shared by the subdirectories.

# quorvale_unit_test(NAME SOURCES <files...> LIBS <targets...>)
# A GoogleTest executable whose tests are registered with CTest (label "unit").
function(quorvale_unit_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
endfunction()

# quorvale_fuzz_target(NAME SOURCES <files...> LIBS <targets...>)
# A libFuzzer executable (only configured with QUORVALE_FUZZ).
function(quorvale_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# quorvale_benchmark(NAME SOURCES <files...> LIBS <targets...>)
# A Google Benchmark executable (built when the library is found).
function(quorvale_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
