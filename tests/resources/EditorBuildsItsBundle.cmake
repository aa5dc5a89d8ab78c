# Fails unless building the editor alone runs every generator of the bundle
# into the bundle folder, so that `--target kestrova` on a clean checkout
# leaves a complete bundle (the GeneratedBundle suite checks that bundle
# against the resource inventory).
#   cmake -D BUILD_DIR=... -D BUNDLE_DIR=... -P EditorBuildsItsBundle.cmake
execute_process(COMMAND ninja -C ${BUILD_DIR} -t commands kestrova
  OUTPUT_VARIABLE commands RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja could not list the commands that build kestrova in ${BUILD_DIR}")
endif()
foreach(generator make_bundle make_interface_images make_thumbnails)
  string(REGEX MATCH "[^\n]*/${generator} ${BUNDLE_DIR} [^\n]*" run "${commands}")
  if(NOT run)
    message(FATAL_ERROR "building kestrova does not run ${generator} into ${BUNDLE_DIR}")
  endif()
endforeach()
