# The converter's messages as a script that redirects them sees them: the
# Windows-1252 bytes as they stand (é is the byte E9) and the platform's line
# end, CR LF on Windows, since standard output is a text stream.
# Run as: cmake -DCONV=<gp32conv> -DLINE_END=<LF or CRLF> -DWORK=<folder>
#   [-DEMULATOR=<what runs a cross-built program>] -P program_messages_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(hex_of text variable)
  file(WRITE ${WORK}/text "${text}")
  file(READ ${WORK}/text hex HEX)
  set(${variable} "${hex}" PARENT_SCOPE)
endfunction()

if(LINE_END STREQUAL "CRLF")
  set(eol "0d0a")
else()
  set(eol "0a")
endif()
set(e_acute "e9")

# Each case: the arguments, then the messages as hex, in pieces.
hex_of("INFO : Je ne comprends pas 'stray'. Je l'ignore donc." stray)
hex_of("INFO : -x Flag ignor" flag)
hex_of("." dot)
hex_of("ERREUR : Flag -i sans valeur." no_value)
hex_of("ERREUR : Fichier Source non sp" no_source)
hex_of("cifi" cifi)

set(arguments stray -x -i)
set(expected "${stray}${eol}${flag}${e_acute}${dot}${eol}${no_value}${eol}")
execute_process(COMMAND ${EMULATOR} ${CONV} ${arguments} OUTPUT_FILE ${WORK}/messages RESULT_VARIABLE status)
file(READ ${WORK}/messages got HEX)
if(NOT status EQUAL 1 OR NOT got STREQUAL expected)
  message(FATAL_ERROR "gp32conv ${arguments}: status ${status}, messages\n  ${got}\nnot\n  ${expected}")
endif()

# No line end at all after this one.
execute_process(COMMAND ${EMULATOR} ${CONV} OUTPUT_FILE ${WORK}/messages RESULT_VARIABLE status)
file(READ ${WORK}/messages got HEX)
set(expected "${no_source}${e_acute}${cifi}${e_acute}${dot}")
if(NOT status EQUAL 1 OR NOT got STREQUAL expected)
  message(FATAL_ERROR "gp32conv: status ${status}, messages\n  ${got}\nnot\n  ${expected}")
endif()
file(REMOVE_RECURSE ${WORK})
