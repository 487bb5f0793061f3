# The desktop entry, the application icon, the software-centre description and the licence, where
# application menus, launchers, software centres and the package manager look for them. The tray
# icons need no files: they are compiled into the program.
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/org.parlo.Parlo.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/org.parlo.Parlo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The date of the release named by the project's version, for the description's release list.
set(PARLO_RELEASE_DATE 2026-12-13)
configure_file(${CMAKE_CURRENT_LIST_DIR}/org.parlo.Parlo.metainfo.xml.in
    ${CMAKE_CURRENT_BINARY_DIR}/org.parlo.Parlo.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/org.parlo.Parlo.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Debian's place and name for the licence, in its machine-readable form.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/parlo)
