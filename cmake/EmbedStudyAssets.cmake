# Run as a script at build time: makes a header that holds the study page's style, script
# and body, and the study app's worker, as string constants, with the SHA-256 of the style
# and of the script in the form that a Content-Security-Policy names them ('sha256-' +
# base64), so that the page runs its own code and nothing else without 'unsafe-inline'.
#   cmake -DSTYLE=a.css -DENTRY=main.mjs -DBODY=b.html -DWORKER=w.mjs -DOUTPUT=h.h
#         -DESBUILD=esbuild -P EmbedStudyAssets.cmake

set(base64_alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")

# Base64 of the bytes written as hex digits in `hex`.
function(hex_to_base64 hex out)
  string(LENGTH "${hex}" length)
  set(result "")
  set(position 0)
  while(position LESS length)
    math(EXPR remaining "${length} - ${position}")
    if(remaining GREATER_EQUAL 6)
      set(take 6)
    else()
      set(take ${remaining})
    endif()
    string(SUBSTRING "${hex}" ${position} ${take} group)
    # Pad the group to three bytes; the missing bytes become '=' below.
    set(padded "${group}")
    string(LENGTH "${padded}" padded_length)
    while(padded_length LESS 6)
      string(APPEND padded "0")
      math(EXPR padded_length "${padded_length} + 1")
    endwhile()
    math(EXPR value "0x${padded}")
    math(EXPR bytes "${take} / 2")
    math(EXPR chars "${bytes} + 1")
    foreach(index RANGE 3)
      math(EXPR shift "18 - 6 * ${index}")
      math(EXPR sextet "(${value} >> ${shift}) & 63")
      if(index LESS chars)
        string(SUBSTRING "${base64_alphabet}" ${sextet} 1 letter)
        string(APPEND result "${letter}")
      else()
        string(APPEND result "=")
      endif()
    endforeach()
    math(EXPR position "${position} + 6")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# A C++ raw string constant of `text`; the delimiter must not occur in it.
function(raw_string_constant name text out)
  set(delimiter "study_asset")
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${name}: the text holds the raw string's delimiter")
  endif()
  set(${out} "inline constexpr std::string_view ${name} = R\"${delimiter}(${text})${delimiter}\";\n"
      PARENT_SCOPE)
endfunction()

function(csp_hash text out)
  string(SHA256 hex "${text}")
  hex_to_base64("${hex}" encoded)
  set(${out} "sha256-${encoded}" PARENT_SCOPE)
endfunction()

# esbuild bundles the script's modules from its entry into one function that runs at once,
# and minifies it and the style: every card costs the page only its own bytes, and the
# code's share stays small. The bundle's exports (the scheduler) keep the global name the
# page has always given them.
function(esbuild_output out)
  execute_process(COMMAND "${ESBUILD}" ${ARGN} --minify --log-level=warning
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "esbuild could not make the study page's assets (${ARGN})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

esbuild_output(style "${STYLE}")
esbuild_output(script "${ENTRY}" --bundle --format=iife --global-name=StudyFsrs)
# The study app's service worker: a script of its own, which the export prefixes with the
# app's version and files.
esbuild_output(worker "${WORKER}")
file(READ "${BODY}" body)

# A script or style element ends at the first "</script" or "</style" in it.
string(TOLOWER "${script}" script_lower)
string(TOLOWER "${style}" style_lower)
string(FIND "${script_lower}" "</script" script_end)
string(FIND "${style_lower}" "</style" style_end)
if(NOT script_end EQUAL -1 OR NOT style_end EQUAL -1)
  message(FATAL_ERROR "the study page's script or style holds its own end tag")
endif()

csp_hash("${style}" style_hash)
csp_hash("${script}" script_hash)
raw_string_constant(kStudyStyle "${style}" style_constant)
raw_string_constant(kStudyScript "${script}" script_constant)
raw_string_constant(kStudyBody "${body}" body_constant)
raw_string_constant(kStudyWorkerScript "${worker}" worker_constant)

set(header "// Made by cmake/EmbedStudyAssets.cmake from builder/render/study/: do not edit.\n")
string(APPEND header "#pragma once\n\n#include <string_view>\n\n")
string(APPEND header "${style_constant}${script_constant}${body_constant}${worker_constant}")
string(APPEND header "inline constexpr std::string_view kStudyStyleHash = \"${style_hash}\";\n")
string(APPEND header "inline constexpr std::string_view kStudyScriptHash = \"${script_hash}\";\n")

# Written only when it changes, so that an unchanged page rebuilds nothing.
set(previous "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL header)
  file(WRITE "${OUTPUT}" "${header}")
endif()
