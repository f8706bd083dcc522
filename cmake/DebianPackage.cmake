# `cmake --build build --target package` packs what `cmake --install` puts in
# place: a Debian package on Linux, installed under /usr as Debian lays it
# out, with the shared libraries it needs (libspng when the build reads PNG)
# found by dpkg-shlibdeps and declared as dependencies.
set(CPACK_PACKAGE_NAME gp32conv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts BMP and PNG pictures into data for the GP32 console")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "gp32conv turns a Windows bitmap or a PNG into raw 16-bit GP32 colour words, a C array of 5-6-5 values, "
    "or 8-bit palette indices (plain or run-length encoded) with a GP32 palette file, also against a palette "
    "that the pictures of a game share. gp32pal builds that shared palette from several pictures, and "
    "gp32view turns the outputs back into pictures.")
set(CPACK_PACKAGE_CONTACT "gp32conv developers <gp32conv@localhost>")
set(CPACK_STRIP_FILES ON)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
