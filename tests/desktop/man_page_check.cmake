# Formats one manual page the way lintian does and fails on any warning of the formatter,
# on a part that was not put in place, or on a section the page must have.
# Run with -DMAN=... -DPAGE=... -DVERSION=... -DREQUIRED=<list of texts>
set(ENV{MANWIDTH} 80)
set(ENV{LC_ALL} C.UTF-8)
execute_process(COMMAND "${MAN}" --warnings -E UTF-8 -l -Tutf8 -Z "${PAGE}"
                RESULT_VARIABLE result OUTPUT_VARIABLE formatted ERROR_VARIABLE warnings)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "man could not format ${PAGE}: ${warnings}")
endif()
if(NOT warnings STREQUAL "")
  message(FATAL_ERROR "man warns about ${PAGE}:\n${warnings}")
endif()

file(READ "${PAGE}" source)
if(source MATCHES "@[A-Za-z_]+@")
  message(FATAL_ERROR "${PAGE} holds a part that was not put in place: ${CMAKE_MATCH_0}")
endif()
# Written to a pipe, man gives the page as plain text.
execute_process(COMMAND "${MAN}" -l "${PAGE}" OUTPUT_VARIABLE text ERROR_QUIET)
foreach(required "SQA drill kit ${VERSION}" ${REQUIRED})
  string(FIND "${text}" "${required}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} lacks \"${required}\"")
  endif()
endforeach()
