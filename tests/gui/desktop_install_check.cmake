# Installs the build into a scratch prefix and checks what the desktop needs: the programs,
# their menu entries, icons and manual pages, the software-centre entry, and ".sqa" mapped
# to the quiz type that Mirvo opens.
# Run with -DBUILD_DIR=... -DPREFIX=... -DMETAINFO_NAME=... [-DWITH_ZANDEL=ON]
# [-DUPDATE_MIME=...] [-DVALIDATE_ENTRY=...] [-DUPDATE_DESKTOP=...]: the desktop tools found
# by the configure; a check whose tool is not given is left out.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
  bin/Mirvo bin/zandel-cli
  share/applications/mirvo.desktop
  share/icons/hicolor/256x256/apps/mirvo.png
  share/icons/hicolor/48x48/apps/mirvo.png
  share/mime/packages/sqa-quiz.xml
  share/man/man1/Mirvo.1.gz share/man/man1/zandel-cli.1.gz)
if(WITH_ZANDEL)
  list(APPEND expected bin/Zandel share/applications/zandel.desktop
       share/icons/hicolor/256x256/apps/zandel.png share/icons/hicolor/48x48/apps/zandel.png
       share/man/man1/Zandel.1.gz share/metainfo/${METAINFO_NAME})
endif()
foreach(path ${expected})
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(READ "${PREFIX}/share/applications/mirvo.desktop" entry)
foreach(line "Exec=Mirvo %f" "MimeType=application/x-sqa-quiz;" "Icon=mirvo")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "mirvo.desktop lacks ${line}")
  endif()
endforeach()

if(UPDATE_MIME)
  file(READ "${PREFIX}/share/mime/globs2" globs)
  string(FIND "${globs}" "application/x-sqa-quiz:*.sqa" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "*.sqa is not mapped to application/x-sqa-quiz")
  endif()
  # The quiz type shows the viewer's own icon; a generic one stands behind it.
  file(READ "${PREFIX}/share/mime/icons" icons)
  file(READ "${PREFIX}/share/mime/generic-icons" generic_icons)
  if(NOT icons MATCHES "application/x-sqa-quiz:mirvo"
     OR NOT generic_icons MATCHES "application/x-sqa-quiz:text-x-generic")
    message(FATAL_ERROR "the quiz type's icons are not mirvo and text-x-generic")
  endif()
endif()

if(VALIDATE_ENTRY)
  file(GLOB entries "${PREFIX}/share/applications/*.desktop")
  execute_process(COMMAND ${VALIDATE_ENTRY} ${entries} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate refused an entry")
  endif()
endif()

if(UPDATE_DESKTOP)
  file(READ "${PREFIX}/share/applications/mimeinfo.cache" cache)
  string(FIND "${cache}" "application/x-sqa-quiz=mirvo.desktop" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the quiz type does not open with Mirvo")
  endif()
endif()
