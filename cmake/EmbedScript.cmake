# Run as a script at build time: makes a header that holds one script, minified by
# esbuild, as a string constant.
#   cmake -DSCRIPT=a.js -DNAME=kConstant -DOUTPUT=h.h -DESBUILD=esbuild -P EmbedScript.cmake
execute_process(COMMAND "${ESBUILD}" "${SCRIPT}" --minify --log-level=warning
                OUTPUT_VARIABLE minified RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "esbuild could not minify ${SCRIPT}")
endif()
set(delimiter "embedded_script")
string(FIND "${minified}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SCRIPT}: the text holds the raw string's delimiter")
endif()
get_filename_component(source_name "${SCRIPT}" NAME)
set(header "// Made by cmake/EmbedScript.cmake from ${source_name}: do not edit.\n")
string(APPEND header "#pragma once\n\n#include <string_view>\n\n")
string(APPEND header "inline constexpr std::string_view ${NAME} = R\"${delimiter}(${minified})${delimiter}\";\n")
set(previous "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL header)
  file(WRITE "${OUTPUT}" "${header}")
endif()
