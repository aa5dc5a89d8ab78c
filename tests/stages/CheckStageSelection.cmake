# cmake -D STAGE=<stage> -D LISTS=<folder> -D EXPECTED=<file>,<file>...
#       [-D NOT_UNDER_ASAN=<list>] [-D TSAN_TESTS=<list>] -P CheckStageSelection.cmake
# Runs the stage selection of cmake/TestStages.cmake over the fixture program
# LISTS/program with the lists LISTS/not-under-asan.txt and
# LISTS/tsan-tests.txt (or the other lists of that folder named), and fails
# unless STAGE compiles exactly the files EXPECTED names (none: the stage
# runs nothing of the program).
if(NOT NOT_UNDER_ASAN)
  set(NOT_UNDER_ASAN not-under-asan.txt)
endif()
if(NOT TSAN_TESTS)
  set(TSAN_TESTS tsan-tests.txt)
endif()
cmake_minimum_required(VERSION 3.25)
set(KESTROVA_TEST_STAGE "${STAGE}")
set(KESTROVA_NOT_UNDER_ASAN_FILE ${LISTS}/${NOT_UNDER_ASAN})
set(KESTROVA_TSAN_TESTS_FILE ${LISTS}/${TSAN_TESTS})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TestStages.cmake)

file(GLOB sources ${LISTS}/program/*.cpp)
kestrova_stage_sources(program "${sources}" kept runs)
set(names)
foreach(source IN LISTS kept)
  get_filename_component(name ${source} NAME)
  list(APPEND names ${name})
endforeach()
list(SORT names)
if(NOT runs)
  set(names)
endif()
string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "stage \"${STAGE}\" compiles \"${names}\", not \"${expected}\"")
endif()
