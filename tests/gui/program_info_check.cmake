# Runs a window program with --help or --version where no display can be reached: it must
# answer on standard output alone, exit 0, and never try to open a window.
# Run with -DPROGRAM=... -DARGUMENT=--help|--version -DEXPECTED=<regular expression>
execute_process(COMMAND "${PROGRAM}" "${ARGUMENT}" RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENT} ended with ${result}: ${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENT} wrote to standard error: ${err}")
endif()
if(NOT out MATCHES "${EXPECTED}")
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENT} printed:\n${out}\nexpected to match: ${EXPECTED}")
endif()
