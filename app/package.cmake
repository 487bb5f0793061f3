# The Debian package of what app/install.cmake installs: `make package`, or cpack in the build
# folder, writes parlo_<version>_<architecture>.deb. dpkg-shlibdeps finds the packages of the
# shared libraries the program links; what it loads or reads at run time is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parlo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Parlo developers")
set(CPACK_PACKAGE_CONTACT "The Parlo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dictation for the desktop, recognised on this computer")
set(CPACK_PACKAGE_DESCRIPTION
    "Parlo runs in the system tray. Press a global shortcut, speak, press Esc: it records the
microphone, turns the speech into text on the computer (PocketSphinx, or Whisper models it
downloads once), optionally polishes the text with a local language model, and types it at
the cursor. The parlo command also transcribes audio and video files.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The default speech engine's model is data, the X11 platform plugin and the SVG icon plugins are
# loaded by Qt at run time: none of them is a linked library, and Parlo cannot work without them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pocketsphinx-en-us, qt6-qpa-plugins, libqt6svg6")
# The history's key is kept by a Secret Service; without one the history is not stored.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc")

include(CPack)
