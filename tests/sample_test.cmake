# The bundled sample is what examples/draw_sample.cpp draws, byte for byte,
# and its file header gives its length, as picture viewers expect.
# Run as: cmake -DDRAW=<draw_sample> -DSAMPLE=<examples/sample.bmp> -DWORK=<folder>
#   [-DEMULATOR=<what runs a cross-built program>] -P sample_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EMULATOR} ${DRAW} ${WORK}/sample.bmp RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "draw_sample failed with status ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SAMPLE} ${WORK}/sample.bmp RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${SAMPLE} is not what draw_sample draws: redraw it with draw_sample")
endif()
file(SIZE ${SAMPLE} length)
file(READ ${SAMPLE} field OFFSET 2 LIMIT 4 HEX)
# The 32-bit field is stored low byte first.
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" field "${field}")
math(EXPR field_value "0x${field}")
if(NOT field_value EQUAL length)
  message(FATAL_ERROR "the sample's file-size field says ${field_value}, but it holds ${length} bytes")
endif()
file(REMOVE_RECURSE ${WORK})
