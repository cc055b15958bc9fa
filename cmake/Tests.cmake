# One GoogleTest program per subsystem: benirama_test(<name> SOURCES ... LIBS ... [LABELS ...])
# Tests are discovered when ctest runs, so a sanitizer build never runs them at build time.
find_package(GTest QUIET)
include(GoogleTest)
function(benirama_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE BENIRAMA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             BENIRAMA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  benirama_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
