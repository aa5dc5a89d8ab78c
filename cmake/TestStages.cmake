# Which test files each of CI's builds compiles, so that a cold run compiles
# every test file once (twice for the few that also run under
# ThreadSanitizer) instead of once per build type.
#
#   KESTROVA_TEST_STAGE   empty   every file of every program (a developer's build)
#                         release the files of the suites tests/not-under-asan.txt names
#                         asan    the files of every other suite
#                         tsan    the files of the tests tests/tsan-tests.txt names
#
# A test file is one that defines tests (TEST, TEST_F, TEST_P); the others
# (fixtures, fakes, helpers) are compiled wherever their program is. A program
# that keeps no test file in a stage is still declared whole, for a developer
# to build by name, but the stage's "test_programs" leaves it out.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(KESTROVA_TEST_STAGE "" CACHE STRING "Which tests the build compiles: empty (all), release, asan or tsan")
  set_property(CACHE KESTROVA_TEST_STAGE PROPERTY STRINGS "" release asan tsan)
endif()
if(NOT KESTROVA_TEST_STAGE MATCHES "^(|release|asan|tsan)$")
  message(FATAL_ERROR "KESTROVA_TEST_STAGE is \"${KESTROVA_TEST_STAGE}\"; it is empty, release, asan or tsan")
endif()

# The lists; the stages' own test (tests/stages) reads others.
if(NOT DEFINED KESTROVA_NOT_UNDER_ASAN_FILE)
  set(KESTROVA_NOT_UNDER_ASAN_FILE ${PROJECT_SOURCE_DIR}/tests/not-under-asan.txt)
endif()
if(NOT DEFINED KESTROVA_TSAN_TESTS_FILE)
  set(KESTROVA_TSAN_TESTS_FILE ${PROJECT_SOURCE_DIR}/tests/tsan-tests.txt)
endif()
# A list's every edit configures again, since it decides what is compiled.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${KESTROVA_NOT_UNDER_ASAN_FILE} ${KESTROVA_TSAN_TESTS_FILE})
endif()

# The lines of list `path` that are neither blank nor comments, each split
# into its first word (`out_names`, in order) and the words after it, kept in
# global properties `<prefix><name>` (a name can appear on several lines).
function(_kestrova_read_list path prefix out_names)
  file(STRINGS ${path} lines)
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    if(NOT line MATCHES "^([^ \t]+)[ \t]+([^ \t].*)$")
      message(FATAL_ERROR "${path}: \"${line}\" is not a name, blanks, then the rest")
    endif()
    list(APPEND names ${CMAKE_MATCH_1})
    set_property(GLOBAL APPEND PROPERTY ${prefix}${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endforeach()
  set(${out_names} ${names} PARENT_SCOPE)
endfunction()

# tests/not-under-asan.txt: "<program>/<suite>  why"; the suites of each program.
_kestrova_read_list(${KESTROVA_NOT_UNDER_ASAN_FILE} KESTROVA_NOT_UNDER_ASAN_WHY_ entries)
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^([A-Za-z0-9_]+)/([A-Za-z0-9_/]+)$")
    message(FATAL_ERROR "${KESTROVA_NOT_UNDER_ASAN_FILE}: \"${entry}\" is not <program>/<suite>")
  endif()
  set_property(GLOBAL APPEND PROPERTY KESTROVA_NOT_UNDER_ASAN_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  set_property(GLOBAL APPEND PROPERTY KESTROVA_NOT_UNDER_ASAN_PROGRAMS ${CMAKE_MATCH_1})
endforeach()
# tests/tsan-tests.txt: "<program>  <regular expression over Suite.Test>".
_kestrova_read_list(${KESTROVA_TSAN_TESTS_FILE} KESTROVA_TSAN_TESTS_ tsan_programs)
set_property(GLOBAL APPEND PROPERTY KESTROVA_TSAN_PROGRAMS ${tsan_programs})

# The suites a program runs outside the asan stage.
function(kestrova_not_under_asan name out)
  get_property(suites GLOBAL PROPERTY KESTROVA_NOT_UNDER_ASAN_${name})
  set(${out} ${suites} PARENT_SCOPE)
endfunction()

# The tests (Suite.Test) each test file among `sources` defines, as global
# properties KESTROVA_TESTS_OF_<file>; a file that defines none is a helper.
function(_kestrova_scan_tests sources)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "^[ \t]*TEST(_F|_P)?\\([ \t]*[A-Za-z0-9_]+[ \t]*,[ \t]*[A-Za-z0-9_]+")
    set(tests)
    foreach(line IN LISTS lines)
      string(REGEX MATCH "\\([ \t]*([A-Za-z0-9_]+)[ \t]*,[ \t]*([A-Za-z0-9_]+)" found "${line}")
      list(APPEND tests "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
    endforeach()
    set_property(GLOBAL PROPERTY KESTROVA_TESTS_OF_${source} ${tests})
  endforeach()
  # In a stage's build, a test file's edit may add a suite, which may change
  # where the file is compiled: the edit configures again. A build of every
  # file needs no such step.
  if(KESTROVA_TEST_STAGE AND NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
  endif()
endfunction()

# Whether `suite` (a name as GoogleTest runs it: a parameterised suite has its
# instantiation's prefix, "Rows/Suite") is one of `listed`.
function(_kestrova_suite_listed suite listed out)
  string(REGEX REPLACE "^.*/" "" base "${suite}")
  set(found FALSE)
  foreach(entry IN LISTS listed)
    string(REGEX REPLACE "^.*/" "" entry_base "${entry}")
    if(entry_base STREQUAL base)
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Of test program `name`'s `sources`, those KESTROVA_TEST_STAGE compiles
# (`out`), and whether the stage runs any of its tests (`out_runs`; when it
# runs none, `out` is every source). Fails when a list names a suite or a
# test the program does not define.
function(kestrova_stage_sources name sources out out_runs)
  _kestrova_scan_tests("${sources}")
  kestrova_not_under_asan(${name} listed)
  get_property(tsan_patterns GLOBAL PROPERTY KESTROVA_TSAN_TESTS_${name})
  string(JOIN "|" tsan_pattern ${tsan_patterns})

  set(kept)
  set(tests_kept 0)
  set(defined_suites)
  set(tsan_found FALSE)
  foreach(source IN LISTS sources)
    get_property(tests GLOBAL PROPERTY KESTROVA_TESTS_OF_${source})
    if(NOT tests)
      list(APPEND kept ${source})
      continue()
    endif()
    set(in_release FALSE)
    set(in_asan FALSE)
    set(in_tsan FALSE)
    foreach(test IN LISTS tests)
      string(REGEX REPLACE "\\..*$" "" suite "${test}")
      list(APPEND defined_suites ${suite})
      set_property(GLOBAL APPEND PROPERTY KESTROVA_DEFINED_SUITES ${name}/${suite})
      _kestrova_suite_listed(${suite} "${listed}" is_listed)
      if(is_listed)
        set(in_release TRUE)
      else()
        set(in_asan TRUE)
      endif()
      if(tsan_pattern AND test MATCHES "${tsan_pattern}")
        set(in_tsan TRUE)
        set(tsan_found TRUE)
      endif()
    endforeach()
    if(KESTROVA_TEST_STAGE STREQUAL ""
       OR (KESTROVA_TEST_STAGE STREQUAL "release" AND in_release)
       OR (KESTROVA_TEST_STAGE STREQUAL "asan" AND in_asan)
       OR (KESTROVA_TEST_STAGE STREQUAL "tsan" AND in_tsan))
      list(APPEND kept ${source})
      math(EXPR tests_kept "${tests_kept} + 1")
    endif()
  endforeach()

  # A stale line would leave its suite's files out of every stage, or a
  # ThreadSanitizer run with nothing to run.
  foreach(suite IN LISTS listed)
    _kestrova_suite_listed(${suite} "${defined_suites}" defined)
    if(NOT defined)
      message(FATAL_ERROR "${KESTROVA_NOT_UNDER_ASAN_FILE} names ${name}/${suite}, which no test file of ${name} defines")
    endif()
  endforeach()
  if(tsan_patterns AND NOT tsan_found)
    message(FATAL_ERROR "${KESTROVA_TSAN_TESTS_FILE}: no test of ${name} matches ${tsan_pattern}")
  endif()

  if(tests_kept EQUAL 0)
    set(${out} ${sources} PARENT_SCOPE)
    set(${out_runs} FALSE PARENT_SCOPE)
  else()
    set(${out} ${kept} PARENT_SCOPE)
    set(${out_runs} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Fails at configure time when a list names a program that no folder
# declares, in the build of the stage that runs it (other builds leave some
# programs out: the sanitizer builds those that test the bundle's
# generators, a build without the benchmarks the effect tool's); and writes
# test-suites.txt into the build folder: every suite of every program
# declared, <program>/<suite> a line, which scripts/test holds against the
# suites its stages ran. Called once every test program is declared.
function(kestrova_check_stage_lists)
  get_property(programs GLOBAL PROPERTY KESTROVA_NOT_UNDER_ASAN_PROGRAMS)
  if(KESTROVA_TEST_STAGE STREQUAL "release")
    _kestrova_check_programs_exist(${KESTROVA_NOT_UNDER_ASAN_FILE} "${programs}")
  endif()
  get_property(programs GLOBAL PROPERTY KESTROVA_TSAN_PROGRAMS)
  if(KESTROVA_TEST_STAGE STREQUAL "tsan")
    _kestrova_check_programs_exist(${KESTROVA_TSAN_TESTS_FILE} "${programs}")
  endif()
  get_property(suites GLOBAL PROPERTY KESTROVA_DEFINED_SUITES)
  list(REMOVE_DUPLICATES suites)
  list(SORT suites)
  string(JOIN "\n" text ${suites})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test-suites.txt CONTENT "${text}\n" @ONLY)
endfunction()

function(_kestrova_check_programs_exist list programs)
  foreach(program IN LISTS programs)
    if(NOT TARGET ${program})
      message(FATAL_ERROR "${list} names ${program}, which is no test program")
    endif()
  endforeach()
endfunction()

# Labels every test the calling folder added with add_test release_stage: the
# checks of the sources and of the generated bundle test no build's code, so
# they run once, in the release stage.
function(kestrova_checks_run_in_release_stage)
  get_property(checks DIRECTORY PROPERTY TESTS)
  if(checks)
    set_tests_properties(${checks} PROPERTIES LABELS release_stage)
  endif()
endfunction()
