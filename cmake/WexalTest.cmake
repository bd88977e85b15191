# wexal_add_test(NAME SOURCES... [LIBS libs...]): a GoogleTest executable run
# by CTest, one test per suite.
if(NOT WIN32)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

function(wexal_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "WEXAL_CONVERT=$<TARGET_FILE:wexal-convert>")
endfunction()
