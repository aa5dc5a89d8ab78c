# cmake -D FROM=<build folder> -D TO=<bundle folder> -P CopyGeneratedBundle.cmake
# Copies the bundle another build folder generated, once its generators have
# all finished: each writes its stamp last.
foreach(stamp tools/bundle.stamp tools/interface_images.stamp tools/thumbnails/thumbnails.stamp)
  if(NOT EXISTS "${FROM}/${stamp}")
    message(FATAL_ERROR "${FROM} has not made its whole bundle (${stamp} is missing): build it there first")
  endif()
endforeach()
file(COPY "${FROM}/bundle/" DESTINATION "${TO}")
