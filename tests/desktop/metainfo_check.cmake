# Checks the software-centre entry: appstreamcli accepts it offline, and what it names is
# what the kit ships (the menu entries it launches, the file type it opens, the screenshots
# below the home page, which are the README's pictures in docs/).
# Run with -DAPPSTREAMCLI=... -DMETAINFO=... -DSOURCE_DIR=... -DHOMEPAGE=...
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${METAINFO}"
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate --no-net refused ${METAINFO}:\n${report}")
endif()

file(READ "${METAINFO}" entry)
function(require_each pattern what folder)
  string(REGEX MATCHALL "${pattern}" found "${entry}")
  if(found STREQUAL "")
    message(FATAL_ERROR "the entry names no ${what}")
  endif()
  foreach(item ${found})
    string(REGEX REPLACE "${pattern}" "\\1" path "${item}")
    if(NOT EXISTS "${SOURCE_DIR}/${folder}${path}")
      message(FATAL_ERROR "the entry names ${what} ${path}, which the kit does not hold")
    endif()
  endforeach()
endfunction()
require_each("<launchable type=\"desktop-id\">([^<]+)</launchable>" "menu entry" desktop/)
string(REPLACE "." "\\." homepage_pattern "${HOMEPAGE}")
require_each("<image>${homepage_pattern}/([^<]+)</image>" "screenshot" "")
string(REGEX MATCHALL "<launchable[^>]*>" launchables "${entry}")
list(LENGTH launchables launchable_count)
if(NOT launchable_count EQUAL 2)
  message(FATAL_ERROR "the entry should launch both programs, it names ${launchable_count}")
endif()

file(READ "${SOURCE_DIR}/desktop/sqa-quiz.xml" mime_type)
string(REGEX MATCH "<mime-type type=\"([^\"]+)\"" _ "${mime_type}")
if(NOT entry MATCHES "<mediatype>${CMAKE_MATCH_1}</mediatype>")
  message(FATAL_ERROR "the entry does not provide the quiz file type ${CMAKE_MATCH_1}")
endif()
