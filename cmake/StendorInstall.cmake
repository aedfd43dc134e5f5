# Installing Stendor (cmake --install build --prefix P) and its Debian package (cpack -G DEB).
#
#   P/bin/stendor, stendor-render      RPATH $ORIGIN/../lib/stendor, then the prefix's
#   P/lib/stendor/*.so                 the shared libraries (RPATH $ORIGIN)
#   P/lib/stendor/modules/*.so         the component modules (RPATH $ORIGIN/..)
#   P/share/stendor/scada, examples    what setup copies into STENDOR_HOME
#   P/share/applications, mime, icons  the desktop integration
#
# The $ORIGIN entries let the tree move as a whole; the prefix's own folder comes last so that a
# standalone program (a copy of bin/stendor) finds the libraries wherever its user puts it.

include(GNUInstallDirs)
set(STENDOR_INSTALL_LIBDIR lib/stendor)
set(STENDOR_INSTALLED_LIBDIR ${CMAKE_INSTALL_PREFIX}/${STENDOR_INSTALL_LIBDIR})

get_property(stendor_shared GLOBAL PROPERTY STENDOR_SHARED_LIBRARIES)
get_property(stendor_modules GLOBAL PROPERTY STENDOR_MODULES)

set_target_properties(stendor stendor-render PROPERTIES
  INSTALL_RPATH "$ORIGIN/../${STENDOR_INSTALL_LIBDIR};${STENDOR_INSTALLED_LIBDIR}")
set_target_properties(${stendor_shared} PROPERTIES
  INSTALL_RPATH "$ORIGIN;${STENDOR_INSTALLED_LIBDIR}")
set_target_properties(${stendor_modules} PROPERTIES
  INSTALL_RPATH "$ORIGIN/..;${STENDOR_INSTALLED_LIBDIR}")

install(TARGETS stendor stendor-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${stendor_shared} LIBRARY DESTINATION ${STENDOR_INSTALL_LIBDIR})
install(TARGETS ${stendor_modules} LIBRARY DESTINATION ${STENDOR_INSTALL_LIBDIR}/modules)
# Stripping (the package does) drops what follows the ELF sections: the table goes back on.
install(CODE "execute_process(COMMAND $<TARGET_FILE:stendor-resource-table>
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/stendor\" COMMAND_ERROR_IS_FATAL ANY)")

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/scada DESTINATION ${CMAKE_INSTALL_DATADIR}/stendor)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples DESTINATION ${CMAKE_INSTALL_DATADIR}/stendor
  FILES_MATCHING PATTERN "*.sdx")

set(stendor_packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${stendor_packaging}/stendor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${stendor_packaging}/stendor.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(size 48 128 256)
  install(FILES ${stendor_packaging}/icons/stendor-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME stendor.png)
endforeach()
install(FILES ${stendor_packaging}/icons/stendor.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The Debian package: stendor_<version>_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stendor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Stendor developers <stendor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SCADA and visual-programming environment for measurement systems")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries are found in the package itself, not among the system's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY} ${STENDOR_MODULE_DIR})
# Word reports are written through LibreOffice when it is there.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice")
include(CPack)
