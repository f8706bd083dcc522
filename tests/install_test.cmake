# Installs the build into a fresh prefix and checks that the programs and the
# manual page land where users look for them, and that the programs run.
# Run as: cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -DVERSION=<x.y.z> -P install_test.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed with status ${status}")
endif()
set(suffix "")
if(CMAKE_HOST_WIN32)
  set(suffix ".exe")
endif()
foreach(file bin/gp32conv${suffix} bin/gp32view${suffix} share/man/man1/gp32conv.1)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "the install holds no ${file}")
  endif()
endforeach()
foreach(program gp32conv gp32view)
  execute_process(COMMAND ${PREFIX}/bin/${program}${suffix} --version
    RESULT_VARIABLE status OUTPUT_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output STREQUAL "${program} ${VERSION}\n")
    message(FATAL_ERROR "installed ${program} --version gave status ${status} and '${output}'")
  endif()
endforeach()
# The page names the version it documents.
file(READ ${PREFIX}/share/man/man1/gp32conv.1 page)
string(FIND "${page}" "\"gp32conv ${VERSION}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the manual page does not say gp32conv ${VERSION} in its title line")
endif()
file(REMOVE_RECURSE ${PREFIX})
