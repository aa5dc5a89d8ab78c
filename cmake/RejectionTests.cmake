# A check's reject fixture: the check, run over a fixture that holds a fault,
# must exit with the status of a check that found problems (1) and name the
# problem. Matching its output alone would let a check pass that prints its
# problems and exits 0, which CI would take for a pass.
#
#   kestrova_rejection_test(<name> PATTERN <regular expression> COMMAND <command> <arguments>...)
#
# adds ctest test <name>, which runs this file as a script:
#   cmake -D PATTERN_FILE=<file> -P RejectionTests.cmake -- <command> <arguments>...
# The expression is matched as ctest's PASS_REGULAR_EXPRESSION would match it.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(command)
  set(after_separator FALSE)
  math(EXPR last "${CMAKE_ARGC} - 1")
  foreach(index RANGE ${last})
    if(after_separator)
      list(APPEND command "${CMAKE_ARGV${index}}")
    elseif(CMAKE_ARGV${index} STREQUAL "--")
      set(after_separator TRUE)
    endif()
  endforeach()
  if(NOT command)
    message(FATAL_ERROR "no command after --")
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  message("${output}")
  file(READ "${PATTERN_FILE}" pattern)
  if(NOT status STREQUAL "1")
    message(FATAL_ERROR "the check exited with \"${status}\", not with 1, the status of a check that found problems")
  endif()
  if(NOT output MATCHES "${pattern}")
    message(FATAL_ERROR "the check failed, but its output does not name the problem: ${pattern}")
  endif()
  return()
endif()

function(kestrova_rejection_test name)
  cmake_parse_arguments(ARG "" "PATTERN" "COMMAND" ${ARGN})
  if(NOT ARG_PATTERN OR NOT ARG_COMMAND)
    message(FATAL_ERROR "kestrova_rejection_test(${name}) needs a PATTERN and a COMMAND")
  endif()
  # In a file, so that no quoting of the command line can change it.
  set(pattern_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.pattern)
  file(CONFIGURE OUTPUT ${pattern_file} CONTENT "${ARG_PATTERN}" @ONLY)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -D PATTERN_FILE=${pattern_file}
           -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE} -- ${ARG_COMMAND})
endfunction()
