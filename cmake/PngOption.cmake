# Finds libspng for GP32CONV_PNG (AUTO, ON or OFF): through pkg-config first,
# then as a plain header and library. Sets GP32CONV_HAVE_PNG and, when it is
# on, the target gp32conv::spng.
string(TOUPPER "${GP32CONV_PNG}" gp32conv_png_choice)
if(NOT gp32conv_png_choice MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "GP32CONV_PNG is AUTO, ON or OFF, not '${GP32CONV_PNG}'")
endif()

set(GP32CONV_HAVE_PNG OFF)
if(NOT gp32conv_png_choice STREQUAL "OFF")
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(SPNG QUIET IMPORTED_TARGET spng)
  endif()
  if(SPNG_FOUND)
    add_library(gp32conv::spng INTERFACE IMPORTED)
    target_link_libraries(gp32conv::spng INTERFACE PkgConfig::SPNG)
    set(gp32conv_spng_where "pkg-config spng ${SPNG_VERSION}")
    set(GP32CONV_HAVE_PNG ON)
  else()
    find_path(SPNG_INCLUDE_DIR spng.h)
    find_library(SPNG_LIBRARY NAMES spng spng_static)
    if(SPNG_INCLUDE_DIR AND SPNG_LIBRARY)
      add_library(gp32conv::spng UNKNOWN IMPORTED)
      set_target_properties(gp32conv::spng PROPERTIES
        IMPORTED_LOCATION "${SPNG_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${SPNG_INCLUDE_DIR}")
      set(gp32conv_spng_where "${SPNG_LIBRARY}")
      set(GP32CONV_HAVE_PNG ON)
    endif()
  endif()
endif()

if(GP32CONV_HAVE_PNG)
  message(STATUS "PNG sources: read with libspng (${gp32conv_spng_where})")
elseif(gp32conv_png_choice STREQUAL "ON")
  message(FATAL_ERROR "GP32CONV_PNG is ON but libspng was not found (Debian: libspng-dev; "
                      "or set GP32CONV_PNG=OFF to build without PNG sources)")
elseif(gp32conv_png_choice STREQUAL "AUTO")
  message(STATUS "PNG sources: libspng not found, building without PNG reading")
else()
  message(STATUS "PNG sources: off (GP32CONV_PNG=OFF)")
endif()
# For bench/run.sh, which reads it from the cache to know whether to time PNG.
set(GP32CONV_PNG_BUILT ${GP32CONV_HAVE_PNG} CACHE INTERNAL "whether this build reads PNG sources")
