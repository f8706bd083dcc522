# The bundled sample through the built programs, as a user runs them:
# gp32conv, gp32view, gp32conv again, for the raw picture and for the
# run-length index stream with its palette; through PNG pictures as well when
# the programs were built with libspng (PNG=ON).
# Run as: cmake -DCONV=<gp32conv> -DVIEW=<gp32view> -DSAMPLE=<bmp> -DWORK=<folder> [-DPNG=ON]
#   [-DEMULATOR=<what runs a cross-built program, such as wine>] -P programs_roundtrip_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run)
  execute_process(COMMAND ${EMULATOR} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed with status ${status}:\n${output}${errors}")
  endif()
endfunction()

function(same first second)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${first} ${second} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${first} and ${second} differ")
  endif()
endfunction()

run(${CONV} -i ${SAMPLE} -o ${WORK}/first.gp32)
run(${VIEW} --width 320 ${WORK}/first.gp32 ${WORK}/raw.bmp)
run(${CONV} -i ${WORK}/raw.bmp -o ${WORK}/second.gp32)
same(${WORK}/first.gp32 ${WORK}/second.gp32)

run(${CONV} -8 -r -i ${SAMPLE} -o ${WORK}/first.rle -pgp32 ${WORK}/first.pal)
run(${VIEW} --width 320 --palette ${WORK}/first.pal --rle ${WORK}/first.rle ${WORK}/indexed.bmp)
run(${CONV} -8 -r -i ${WORK}/indexed.bmp -o ${WORK}/second.rle -pgp32 ${WORK}/second.pal)
same(${WORK}/first.rle ${WORK}/second.rle)
same(${WORK}/first.pal ${WORK}/second.pal)

if(PNG)
  run(${VIEW} --width 320 ${WORK}/first.gp32 ${WORK}/raw.png)
  run(${CONV} -i ${WORK}/raw.png -o ${WORK}/third.gp32)
  same(${WORK}/first.gp32 ${WORK}/third.gp32)
  run(${VIEW} --width 320 --palette ${WORK}/first.pal --rle ${WORK}/first.rle ${WORK}/indexed.png)
  run(${CONV} -8 -r -i ${WORK}/indexed.png -o ${WORK}/third.rle -pgp32 ${WORK}/third.pal)
  same(${WORK}/first.rle ${WORK}/third.rle)
  same(${WORK}/first.pal ${WORK}/third.pal)
endif()
file(REMOVE_RECURSE ${WORK})
