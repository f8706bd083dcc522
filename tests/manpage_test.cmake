# Renders the manual page and fails on any warning of the formatter.
# Run as: cmake -DPAGE=<page> -P manpage_test.cmake
find_program(GROFF groff)
if(NOT GROFF)
  message("SKIPPED: groff is not installed")
  return()
endif()
execute_process(
  COMMAND ${GROFF} -t -man -Tutf8 -ww -rCHECKSTYLE=3 -z ${PAGE}
  RESULT_VARIABLE status
  ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE} (status ${status}):\n${warnings}")
endif()
