# The layer check: every file of every library includes only its own headers
# and those of the libraries it links (see kestrova_library), so foundation
# never reaches graphics or uikit, and the effects engine never reaches a
# screen. Run by ctest:
#
#   cmake -DMANIFEST=<build>/layers.cmake [-DONLY=lib;lib] -P CheckLayers.cmake
#
# The manifest (written at configure time) names each library's files and the
# libraries it may include. An include is resolved the way the compiler does:
# beside the including file first, then under each include root. A header
# that resolves to no library's file (a folder without a library) may be
# included by nobody, since no link brings it. System headers resolve to
# nothing and are skipped.
#
# The editor's libraries (those declared under Sources/: the engine and the
# screens) stand on all the others, so no library outside Sources/ (the
# platform, the web-service clients, the share layer) links one of them,
# directly or through the public links of another.
#
# Inside a library, KESTROVA_LAYERS_<library> (kestrova_library's LAYERS)
# orders some of its folders, lowest first: a file of one of them includes,
# of its own library, only files of its folder and of the folders before it.
cmake_minimum_required(VERSION 3.25)
if(NOT MANIFEST)
  message(FATAL_ERROR "usage: cmake -DMANIFEST=<build>/layers.cmake -P CheckLayers.cmake")
endif()
include(${MANIFEST})

foreach(library ${KESTROVA_LIBRARIES})
  foreach(file ${KESTROVA_FILES_${library}})
    set("owner_${file}" ${library})
  endforeach()
endforeach()

# Where `included`, written in `file`, resolves in the tree; empty when it is
# not a file of the tree's include roots (a system or package header).
function(resolve_include file included out)
  get_filename_component(folder ${file} DIRECTORY)
  foreach(root ${folder} ${KESTROVA_INCLUDE_ROOTS})
    if(EXISTS ${root}/${included} AND NOT IS_DIRECTORY ${root}/${included})
      get_filename_component(path ${root}/${included} ABSOLUTE)
      set(${out} ${path} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The index in `layers` of the folder that holds `path`; -1 when none does.
function(layer_of path layers out)
  set(index 0)
  foreach(layer ${layers})
    string(FIND "${path}" "${layer}/" at)
    if(at EQUAL 0)
      set(${out} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

set(checked ${KESTROVA_LIBRARIES})
if(ONLY)
  set(checked ${ONLY})
endif()

set(violations 0)
foreach(library ${checked})
  if(library IN_LIST KESTROVA_SOURCES_LIBRARIES)
    continue()
  endif()
  foreach(linked ${KESTROVA_MAY_INCLUDE_${library}})
    if(linked IN_LIST KESTROVA_SOURCES_LIBRARIES)
      message(NOTICE "${library} links ${linked}, a library of Sources/, which no library outside Sources/ may link")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

foreach(library ${checked})
  set(allowed ${KESTROVA_MAY_INCLUDE_${library}})
  set(layers ${KESTROVA_LAYERS_${library}})
  set(layer_names)
  foreach(layer ${layers})
    get_filename_component(layer_name ${layer} NAME)
    list(APPEND layer_names ${layer_name})
  endforeach()
  string(JOIN ", " layer_order ${layer_names})
  foreach(file ${KESTROVA_FILES_${library}})
    layer_of(${file} "${layers}" file_layer)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" included "${line}")
      resolve_include(${file} ${included} path)
      if(NOT path)
        continue()
      endif()
      set(owner "${owner_${path}}")
      if(owner STREQUAL "")
        message(NOTICE "${file}: includes \"${included}\", which belongs to no library "
          "(${library} may include ${allowed})")
        math(EXPR violations "${violations} + 1")
      elseif(NOT owner IN_LIST allowed)
        message(NOTICE "${file}: includes \"${included}\" of ${owner}, which ${library} does not link "
          "(${library} may include ${allowed})")
        math(EXPR violations "${violations} + 1")
      elseif(owner STREQUAL library AND file_layer GREATER_EQUAL 0)
        layer_of(${path} "${layers}" included_layer)
        if(included_layer LESS 0 OR included_layer GREATER file_layer)
          list(GET layer_names ${file_layer} file_layer_name)
          message(NOTICE "${file}: includes \"${included}\", which is neither in its folder ${file_layer_name} "
            "nor below it in ${library}'s layers (lowest first: ${layer_order})")
          math(EXPR violations "${violations} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) or link(s) cross the layers")
endif()
list(LENGTH checked count)
message(STATUS "layers: the files of ${count} libraries include only what they link, "
  "and none outside Sources/ links one inside")
