# The download for Windows users: `cpack -G ZIP` in a Windows build makes
# gp32conv-VERSION-win64.zip, one folder holding each program of
# GP32CONV_PROGRAMS (linked statically: no DLL goes with them), README.txt,
# and each program's manual page as NAME.txt, the text files with CR LF line
# ends, as Notepad and every Windows editor expect. Its install rules are a
# component of their own, left out of `cmake --install`, which keeps the
# usual bin/ and share/man/man1/ layout.
set(gp32conv_zip_component windows-zip)

install(TARGETS ${GP32CONV_PROGRAMS} RUNTIME DESTINATION .
  COMPONENT ${gp32conv_zip_component} EXCLUDE_FROM_ALL)

# The texts are made when the zip is packed, not when the programs are built:
# only packing needs groff, which turns the manual pages into plain text.
find_program(GP32CONV_GROFF groff)
install(CODE "
  set(GP32CONV_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(GP32CONV_PROGRAMS \"${GP32CONV_PROGRAMS}\")
  set(GP32CONV_GROFF \"${GP32CONV_GROFF}\")
  set(GP32CONV_TEXT_DIR \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/WindowsZipTexts.cmake\")
" COMPONENT ${gp32conv_zip_component} EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME gp32conv)
set(CPACK_PACKAGE_VENDOR gp32conv)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converts BMP and PNG pictures into data for the GP32 handheld console")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${gp32conv_zip_component})
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
