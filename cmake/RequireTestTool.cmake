# Test tools: programs and files that some tests run but the build does not need.
#
#   sqa_find_test_tool(<var> PROGRAM <name>... | FILE <path>
#                      PACKAGE <package> [FROM <where>] [HINTS <dir>...] FOR <what it tests>)
#
# Sets <var> to the program's or the file's path. When it is missing, <var> is false and
# the caller leaves <what it tests> out, with a warning; under SQA_REQUIRE_TEST_TOOLS the
# configure stops instead, so that a half-failed install cannot pass with fewer tests.
# FROM names where <package> comes from ("Debian" unless given, e.g. "npm").
function(sqa_find_test_tool var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE;PACKAGE;FROM;FOR" "PROGRAM;HINTS")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_PACKAGE OR NOT arg_FOR
     OR (NOT arg_PROGRAM AND NOT arg_FILE) OR (arg_PROGRAM AND arg_FILE))
    message(FATAL_ERROR "sqa_find_test_tool(${var}): give PROGRAM or FILE, PACKAGE and FOR")
  endif()
  if(NOT arg_FROM)
    set(arg_FROM Debian)
  endif()

  if(arg_PROGRAM)
    list(GET arg_PROGRAM 0 tool)
    # A path cached by an earlier configure may name a program removed since.
    if(${var} AND NOT EXISTS "${${var}}")
      unset(${var} CACHE)
    endif()
    # Found as a shell finds it, on PATH: not in CMake's own list of system folders.
    find_program(${var} NAMES ${arg_PROGRAM} HINTS ${arg_HINTS} NO_CMAKE_SYSTEM_PATH)
    set(found "${${var}}")
  else()
    set(tool "${arg_FILE}")
    set(found "")
    if(EXISTS "${arg_FILE}")
      set(found "${arg_FILE}")
    endif()
  endif()

  if(found)
    set(${var} "${found}" PARENT_SCOPE)
    return()
  endif()
  set(${var} "" PARENT_SCOPE)
  set(what "${tool} not found (${arg_FROM} package: ${arg_PACKAGE})")
  if(SQA_REQUIRE_TEST_TOOLS)
    message(FATAL_ERROR "${what}: it is needed for ${arg_FOR}. Install it "
                        "(scripts/install-deps.sh --test does), or configure with "
                        "-DSQA_REQUIRE_TEST_TOOLS=OFF to leave those tests out.")
  endif()
  message(WARNING "${what}: leaving out ${arg_FOR}")
endfunction()
