# Writes the texts of the Windows zip into GP32CONV_TEXT_DIR: README.txt from
# README.md, and NAME.txt for each program of GP32CONV_PROGRAMS from its
# manual page man/NAME.1, rendered by GP32CONV_GROFF as plain UTF-8 text
# (no bold or underline sequences, no hyphenated words, which a search in
# Notepad would miss); every line ends in CR LF.
function(gp32conv_write_windows_text text destination)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${destination}" "${text}")
endfunction()

if(NOT GP32CONV_GROFF)
  message(FATAL_ERROR "the Windows zip holds the manual pages as text, which needs groff (Debian: groff-base)")
endif()
file(MAKE_DIRECTORY "${GP32CONV_TEXT_DIR}")

file(READ "${GP32CONV_SOURCE_DIR}/README.md" readme)
gp32conv_write_windows_text("${readme}" "${GP32CONV_TEXT_DIR}/README.txt")
message(STATUS "Installing: ${GP32CONV_TEXT_DIR}/README.txt")

foreach(program IN LISTS GP32CONV_PROGRAMS)
  execute_process(
    COMMAND "${GP32CONV_GROFF}" -t -man -Tutf8 -P-cbou -rHY=0 "${GP32CONV_SOURCE_DIR}/man/${program}.1"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE page
    ERROR_VARIABLE warnings)
  # tbl still counts pages when the text is one continuous page, and says
  # so when a table straddles where a page would end: nothing is lost from
  # the text. Any other warning is a fault of the page.
  string(REGEX REPLACE "warning: page [0-9]+: table text block will not fit on one page\n?" "" warnings "${warnings}")
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff on man/${program}.1 (status ${status}): ${warnings}")
  endif()
  gp32conv_write_windows_text("${page}" "${GP32CONV_TEXT_DIR}/${program}.txt")
  message(STATUS "Installing: ${GP32CONV_TEXT_DIR}/${program}.txt")
endforeach()
