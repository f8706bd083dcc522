# Installs the build into a fresh prefix and checks that the programs and
# their manual pages land where users look for them, and that the programs run.
# Run as: cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -DVERSION=<x.y.z>
#   [-DSUFFIX=.exe] [-DEMULATOR=<what runs a cross-built program>] -P install_test.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed with status ${status}")
endif()
foreach(file bin/gp32conv${SUFFIX} bin/gp32view${SUFFIX} bin/gp32pal${SUFFIX}
             share/man/man1/gp32conv.1 share/man/man1/gp32view.1 share/man/man1/gp32pal.1)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "the install holds no ${file}")
  endif()
endforeach()
# execute_process gives CR LF line ends back as LF.
foreach(program gp32conv gp32view gp32pal)
  execute_process(COMMAND ${EMULATOR} ${PREFIX}/bin/${program}${SUFFIX} --version
    RESULT_VARIABLE status OUTPUT_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output STREQUAL "${program} ${VERSION}\n")
    message(FATAL_ERROR "installed ${program} --version gave status ${status} and '${output}'")
  endif()
endforeach()
# Each page names the version it documents.
foreach(program gp32conv gp32view gp32pal)
  file(READ ${PREFIX}/share/man/man1/${program}.1 page)
  string(FIND "${page}" "\"gp32conv ${VERSION}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page of ${program} does not say gp32conv ${VERSION} in its title line")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
