# cmake -D PROGRAM=<test program> -D NAME=<its name> -D OUTPUT=<file>
#       -D WORKING_DIRECTORY=<folder> -D FIXTURES=<tests/fixtures>
#       -D RELEASE_SUITES=<suite>,<suite>... -P ListTestSuites.cmake
# Writes one ctest test per GoogleTest suite of PROGRAM, named NAME/<suite>,
# that runs the whole suite in one process (see kestrova_test_suite); those
# of RELEASE_SUITES (tests/not-under-asan.txt) carry the label release_stage. A suite
# whose every test skipped itself exits with 77, which ctest shows as not run;
# in CI's run a skip the allowed-skips file does not name fails the suite
# instead (tests/support/SkipPolicy.h), a single one among passes too.
cmake_minimum_required(VERSION 3.25)
set(listing "${OUTPUT}.json")
file(REMOVE "${listing}")
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests "--gtest_output=json:${listing}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 60)
if(NOT result EQUAL 0 OR NOT EXISTS "${listing}")
  message(FATAL_ERROR "Cannot list the tests of ${PROGRAM} (${result}):\n${output}")
endif()
file(READ "${listing}" json)
string(JSON suites LENGTH "${json}" testsuites)
string(REPLACE "," ";" release_suites "${RELEASE_SUITES}")
set(script "")
if(suites GREATER 0)
  math(EXPR last "${suites} - 1")
  foreach(index RANGE ${last})
    string(JSON suite GET "${json}" testsuites ${index} name)
    set(test "${NAME}/${suite}")
    string(APPEND script
      "add_test([==[${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      " FIXTURES_REQUIRED test_certificates SKIP_RETURN_CODE 77"
      " ENVIRONMENT [==[KESTROVA_FIXTURES=${FIXTURES};KESTROVA_ALL_SKIPPED_EXIT_CODE=77]==])\n")
    # A parameterised suite is listed by its own name, without the prefix
    # of its instantiation.
    string(REGEX REPLACE "^.*/" "" base "${suite}")
    if(base IN_LIST release_suites OR suite IN_LIST release_suites)
      string(APPEND script "set_tests_properties([==[${test}]==] PROPERTIES LABELS release_stage)\n")
    endif()
    if(suite MATCHES "^DISABLED_")
      string(APPEND script "set_tests_properties([==[${test}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
  endforeach()
endif()
# Whole or not at all: ctest would run the suites of a cut-off list as all.
file(WRITE "${OUTPUT}.tmp" "${script}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
