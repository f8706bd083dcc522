# The bundled sample through every output kind and a few -f lists, each
# output held against the SHA-256 it has always had: any change to a single
# byte of any output shows here. C source is compared with LF line ends, as
# it is written on every system but Windows.
#
#   cmake -DCONV=gp32conv -DSAMPLE=examples/sample.bmp -DWORK=dir -P sample_golden_test.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Runs gp32conv on the sample with `options`, then checks each output file
# named in FILES against the SHA-256 that follows its name.
function(expect_outputs options)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "FILES")
  separate_arguments(option_list UNIX_COMMAND "${options}")
  execute_process(COMMAND ${EMULATOR} "${CONV}" -i "${SAMPLE}" ${option_list}
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "gp32conv ${options}: exit status ${status}")
    return()
  endif()
  list(LENGTH ARG_FILES count)
  math(EXPR last "${count} - 1")
  foreach(index RANGE 0 ${last} 2)
    math(EXPR hash_index "${index} + 1")
    list(GET ARG_FILES ${index} file)
    list(GET ARG_FILES ${hash_index} expected)
    if(file MATCHES "\\.c$")
      file(READ "${WORK}/${file}" text)
      string(REPLACE "\r\n" "\n" text "${text}")
      string(SHA256 actual "${text}")
    else()
      file(SHA256 "${WORK}/${file}" actual)
    endif()
    if(NOT actual STREQUAL expected)
      message(SEND_ERROR "gp32conv ${options}: ${file} has SHA-256 ${actual}, not ${expected}")
    endif()
  endforeach()
endfunction()

expect_outputs("-o a.gp32" FILES a.gp32 4a8d3205656b47ab1416e6baa2c9f38a70bec398242bee81df0d3076a8a30c28)
expect_outputs("-o b.gp32 -f" FILES b.gp32 e7444008b55d2f61b44462eb5d2af41d54b99be9e8c8ac5bfe9f86e3dac4cedc)
expect_outputs("-o c.gp32 -fL" FILES c.gp32 68710619d19dd5e7895d1df39fb5c4c8431b170fe56ab4425582162dff841276)
expect_outputs("-o d.gp32 -fRX" FILES d.gp32 5911cf9ff4f6db8d50123ffb1e9d2542b180de72e4eea02c4ae510cd908480ed)
expect_outputs("-o e.c -t sample" FILES e.c f66422e2edb1fdd9200cbe2e5fb327ea4ab9f9af7353373889bb4e61f5a0d056)
expect_outputs("-o f.c -t sample -fl" FILES f.c e0f3bdf1031566d10d9377276209e2299d0785b952334a19cc868a15a41e3bef)
expect_outputs("-o g.idx -8" FILES g.idx d18f06588f325b42fdf45838c29ab9cf205c112422399cbad72163e67d594dcd)
expect_outputs("-o h.idx -8 -fXY" FILES h.idx c4d04456fded2800a7633508408446f8e28128f31851ca2d3f88c082edfc822f)
expect_outputs("-o i.rle -8 -r -pgp32 i.pal"
               FILES i.rle 655d7be8b92d07ce60aadfcfb8aeda5f9fddfad43c92e50f3995ec17325f4314
                     i.pal 987df1329d3fc03b3d9a3f467a23d118f3ccb842cde25c3030d27366f5d8b6fb)
expect_outputs("-o j.rle -8 -r -fR" FILES j.rle daab84356c919e5215b24a7d6ccb6ccb9d08755fcfbba758ecc2f175d3489386)
