# Cross-compiles the Windows programs (64-bit) with Debian's MinGW-w64:
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Needs g++-mingw-w64-x86-64-posix; with wine installed, ctest runs the tests
# through it. For PNG, build zlib and libspng first with cmake/mingw-deps.sh
# PREFIX and add -DCMAKE_PREFIX_PATH=PREFIX -DGP32CONV_PNG=ON. The programs are linked statically, so that the .exe files run
# on any Windows without the MinGW runtime DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GP32CONV_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix-thread variants: std::thread and the rest of the C++ thread
# support work with them, as GoogleTest expects.
set(CMAKE_C_COMPILER ${GP32CONV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GP32CONV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${GP32CONV_MINGW_TRIPLET}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Headers, libraries and packages come from the MinGW root and from the
# folders of CMAKE_PREFIX_PATH (where cmake/mingw-deps.sh puts zlib and
# libspng), never from the host (whose libraries are Linux ones); programs
# are the host's. The prefixes are roots too, or a root-only search would
# look for them under the MinGW root; they come first, since each root is
# searched whole before the next, and their libraries are meant to win over
# the MinGW root's (its zlib has a DLL too, theirs is static only).
set(CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH} /usr/${GP32CONV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the MinGW root's files, and those of the prefixes, which
# FindPkgConfig adds itself. No sysroot: it would be put in front of the
# prefixes' own absolute paths (Debian's MinGW files name theirs in full).
set(ENV{PKG_CONFIG_LIBDIR} /usr/${GP32CONV_MINGW_TRIPLET}/lib/pkgconfig)
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
unset(ENV{PKG_CONFIG_PATH})

# Tests run under wine. The 64-bit loader is called directly: Debian's
# `wine` wrapper script looks for a 32-bit wine first and complains without it.
find_program(GP32CONV_WINE NAMES wine64 wine HINTS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(GP32CONV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GP32CONV_WINE})
endif()
