# cmake -D FROM=<build folder> -D TO=<bundle folder> -D STAMP=<file> -P CopyGeneratedBundle.cmake
# Replaces the bundle folder TO with the bundle another build folder generated,
# once its generators have all finished (each writes its stamp last), then
# writes STAMP. Copied beside TO first, so no file the source no longer has
# stays behind; a run cut short leaves no stamp, and the next build copies again.
foreach(stamp tools/bundle.stamp tools/interface_images.stamp tools/thumbnails/thumbnails.stamp)
  if(NOT EXISTS "${FROM}/${stamp}")
    message(FATAL_ERROR "${FROM} has not made its whole bundle (${stamp} is missing): build it there first")
  endif()
endforeach()
file(REMOVE "${STAMP}")
file(REMOVE_RECURSE "${TO}.new")
file(COPY "${FROM}/bundle/" DESTINATION "${TO}.new")
file(REMOVE_RECURSE "${TO}")
file(RENAME "${TO}.new" "${TO}")
file(TOUCH "${STAMP}")
