# One library per folder: every source below the folder belongs to it, so
# adding a class never means editing a list.
#
#   kestrova_library(name
#     [FOLDERS dir...]      folders whose sources it builds (default: this one)
#     [FILES stem...]       single classes kept in another library's folder,
#                           as "Folder/Class" (its .h and .cpp); that folder's
#                           own library leaves them out
#     [INCLUDE_ROOT dir]    where include paths start (default: the parent
#                           folder, so "foundation/Value.h", "PostProcess/PostProcess.h")
#     [DEPS lib...]         what its headers need
#     [PRIVATE_DEPS lib...] what only its sources need
#     [LAYERS dir...])      subfolders in layer order, lowest first: a file in
#                           one of them includes, of this library, only files
#                           of its own folder and of the folders listed before
#                           it (a folder not listed is bound by nothing)
#
# What a library links is also what its files may include: the layer check
# (cmake/CheckLayers.cmake, run by ctest) fails on an include of a header that
# belongs to a library not among those links.
function(kestrova_library name)
  cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "FOLDERS;FILES;DEPS;PRIVATE_DEPS;LAYERS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_INCLUDE_ROOT)
    get_filename_component(ARG_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  endif()

  set(files)
  foreach(folder ${ARG_FOLDERS})
    get_filename_component(folder ${folder} ABSOLUTE)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c ${folder}/*.h)
    list(APPEND files ${found})
  endforeach()
  # Classes another library claimed stay out of this one.
  get_property(claimed GLOBAL PROPERTY KESTROVA_CLAIMED_FILES)
  if(claimed)
    list(REMOVE_ITEM files ${claimed})
  endif()
  foreach(stem ${ARG_FILES})
    file(GLOB found CONFIGURE_DEPENDS ${ARG_INCLUDE_ROOT}/${stem}.cpp ${ARG_INCLUDE_ROOT}/${stem}.h)
    if(NOT found)
      message(FATAL_ERROR "${name}: no ${stem}.h or ${stem}.cpp under ${ARG_INCLUDE_ROOT}")
    endif()
    list(APPEND files ${found})
    set_property(GLOBAL APPEND PROPERTY KESTROVA_CLAIMED_FILES ${found})
  endforeach()

  # Claimed, so that a library of a parent folder declared after this one
  # leaves these files out.
  set_property(GLOBAL APPEND PROPERTY KESTROVA_CLAIMED_FILES ${files})

  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.(cpp|c)$")
  if(sources)
    add_library(${name} STATIC ${sources})
    # Built in batches of sources: the headers a library's files share are
    # parsed once per batch, which more than halves the cold build. A file's
    # own helpers therefore need names that no other file of the library uses.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    # A folder that has only headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  set_property(GLOBAL APPEND PROPERTY KESTROVA_LIBRARIES ${name})
  # The editor's libraries, declared under Sources/: the layer check lets no
  # library outside that folder link one of them.
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/Sources/" under_sources)
  if(under_sources EQUAL 0)
    set_property(GLOBAL APPEND PROPERTY KESTROVA_SOURCES_LIBRARIES ${name})
  endif()
  set_property(GLOBAL PROPERTY KESTROVA_FILES_${name} ${files})
  set_property(GLOBAL APPEND PROPERTY KESTROVA_INCLUDE_ROOTS ${ARG_INCLUDE_ROOT})
  set(layers)
  foreach(layer ${ARG_LAYERS})
    get_filename_component(layer ${layer} ABSOLUTE)
    if(NOT IS_DIRECTORY ${layer})
      message(FATAL_ERROR "${name}: its layer ${layer} is no folder")
    endif()
    list(APPEND layers ${layer})
  endforeach()
  set_property(GLOBAL PROPERTY KESTROVA_LAYERS_${name} ${layers})
endfunction()

# The Kestrova libraries `name` may include: itself, what it links directly
# (publicly or privately) and, through those, what they link publicly.
function(_kestrova_reachable name out)
  get_property(libraries GLOBAL PROPERTY KESTROVA_LIBRARIES)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(pending ${name} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(pending ${name} LINK_LIBRARIES)
  endif()
  set(reached ${name})
  while(pending)
    list(POP_FRONT pending dep)
    if(NOT dep IN_LIST libraries OR dep IN_LIST reached)
      continue()
    endif()
    list(APPEND reached ${dep})
    get_target_property(more ${dep} INTERFACE_LINK_LIBRARIES)
    if(more)
      # A private dependency of a static library shows here as
      # $<LINK_ONLY:...>: linked, but not the dependent's to include.
      list(FILTER more EXCLUDE REGEX "^\\$<")
      list(APPEND pending ${more})
    endif()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# Writes what the layer check reads: each library's files and the libraries
# it may include. Called once every library is declared.
function(kestrova_write_layer_manifest path)
  get_property(libraries GLOBAL PROPERTY KESTROVA_LIBRARIES)
  get_property(roots GLOBAL PROPERTY KESTROVA_INCLUDE_ROOTS)
  get_property(editor GLOBAL PROPERTY KESTROVA_SOURCES_LIBRARIES)
  list(REMOVE_DUPLICATES roots)
  set(text "# Written by CMake from the libraries' declared links; read by CheckLayers.cmake.\n")
  string(APPEND text "set(KESTROVA_INCLUDE_ROOTS \"${roots}\")\n")
  string(APPEND text "set(KESTROVA_LIBRARIES \"${libraries}\")\n")
  string(APPEND text "set(KESTROVA_SOURCES_LIBRARIES \"${editor}\")\n")
  foreach(name ${libraries})
    get_property(files GLOBAL PROPERTY KESTROVA_FILES_${name})
    _kestrova_reachable(${name} reachable)
    string(APPEND text "set(KESTROVA_FILES_${name} \"${files}\")\n")
    string(APPEND text "set(KESTROVA_MAY_INCLUDE_${name} \"${reachable}\")\n")
    get_property(layers GLOBAL PROPERTY KESTROVA_LAYERS_${name})
    if(layers)
      string(APPEND text "set(KESTROVA_LAYERS_${name} \"${layers}\")\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${path} CONTENT "${text}" @ONLY)
endfunction()

# A source that sets a test program's NAME=value settings before main runs,
# unless the caller's environment already sets them. ctest cannot carry them:
# gtest_discover_tests passes only the first value of its ENVIRONMENT list on.
function(_kestrova_test_environment_source name settings out)
  set(text "// Written by CMake: the settings every test of ${name} runs with.\n#include <cstdlib>\n\n")
  string(APPEND text "namespace {\nconst bool ${name}EnvironmentSet = [] {\n")
  foreach(setting ${settings})
    string(FIND "${setting}" "=" equals)
    string(SUBSTRING "${setting}" 0 ${equals} variable)
    math(EXPR valueStart "${equals} + 1")
    string(SUBSTRING "${setting}" ${valueStart} -1 value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND text "    setenv(\"${variable}\", \"${value}\", 0);\n")
  endforeach()
  string(APPEND text "    return true;\n}();\n}  // namespace\n")
  set(path ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cpp)
  file(CONFIGURE OUTPUT ${path} CONTENT "${text}" @ONLY)
  set(${out} ${path} PARENT_SCOPE)
endfunction()

# ctest runs each test in a process of its own, or, with
# KESTROVA_TESTS_PER_SUITE, each suite: a sanitizer's start-up costs a third of
# a second a process, most of a short test's time. A suite's tests then share
# the process and its home, one after the other.
option(KESTROVA_TESTS_PER_SUITE "One ctest test per GoogleTest suite instead of per test" OFF)

# How many test files a test program compiles in one batch (0: the whole
# program in one; see kestrova_test_suite).
set(KESTROVA_TEST_UNITY_BATCH 16 CACHE STRING "Test files per unity batch of a test program")

# The per-suite form of gtest_discover_tests: lists the suites after each link,
# into a file ctest includes (a program not built yet shows as <name>_NOT_BUILT).
# The suites tests/not-under-asan.txt names carry the label release_stage.
function(_kestrova_add_suite_tests name)
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  kestrova_not_under_asan(${name} release_suites)
  string(JOIN "," release_suites ${release_suites})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -D NAME=${name} -D OUTPUT=${suites}
            -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -D FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures
            -D RELEASE_SUITES=${release_suites}
            -P ${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
  file(WRITE ${include}
    "if(EXISTS \"${suites}\")\n  include(\"${suites}\")\nelse()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# One test program per folder under tests/: every .cpp in it (of those the
# build's KESTROVA_TEST_STAGE compiles, see TestStages.cmake), linked with the
# shared test main that gives each run a fresh private home. ENVIRONMENT adds
# NAME=value settings to every test of the program.
function(kestrova_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  kestrova_stage_sources(${name} "${sources}" sources stage_runs)
  if(ARG_ENVIRONMENT)
    _kestrova_test_environment_source(${name} "${ARG_ENVIRONMENT}" environment_source)
    list(APPEND sources ${environment_source})
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support)
  # GoogleTest's headers dominate a test file's compile time.
  target_precompile_headers(${name} REUSE_FROM test_support)
  # Built in batches, as the libraries are: a test file's own compile is
  # mostly the headers and the GoogleTest, standard and platform templates it
  # shares with the other files of its program, parsed and compiled once per
  # batch instead of once per file (half the test programs' cold build). No
  # file is left out: every program also compiles as one batch
  # (KESTROVA_TEST_UNITY_BATCH=0), its files' helpers having names of their
  # own (docs/testing.md, "Names in unity batches"). A batch is one file as
  # far as the compiler knows, so a fixture in an unnamed namespace is no
  # longer in the "main file", which GCC's -Wsubobject-linkage would take for a
  # header's fault.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KESTROVA_TEST_UNITY_BATCH})
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  if(NOT stage_runs)
    # Declared for a developer to build by name; the stage runs none of it.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  if(KESTROVA_TESTS_PER_SUITE)
    _kestrova_add_suite_tests(${name})
  else()
    # ENVIRONMENT last, and one value only: gtest_discover_tests passes only
    # the first value of a list on, which is why the program's own settings
    # are compiled in above. The program's name is each test's label, so that
    # a run can pick tests of some programs only (ctest -L) while others are built.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES FIXTURES_REQUIRED test_certificates LABELS ${name}
                 ENVIRONMENT "KESTROVA_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures")
  endif()
  # "test_programs" builds what ctest runs and nothing else.
  add_dependencies(test_programs ${name})
endfunction()
