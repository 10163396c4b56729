# The Debian package that `./tarn package` builds from the install tree with
# CPack. It installs to /usr whatever the build's own prefix, and finds its
# dependencies with dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${TARN_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "TARN SERIES updater developers")
set(CPACK_PACKAGE_CONTACT "TARN SERIES updater developers <updater@tarnseries.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware updater for TARN SERIES USB MIDI keyboards")
# CPack puts the summary first as the synopsis and indents these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Brings the firmware of a TARN SERIES USB MIDI keyboard (25, 49, 61 or 88
keys) up to date: it finds the connected keyboard, compares its firmware
with the newest firmware built into the program and, when it is older,
switches the keyboard into its firmware-update (DFU) mode, sends the
firmware, restarts the keyboard and checks the result.

The package holds the window program tarn-updater, the command-line
updater tarn-firmware, the skin checker tarn-stylesheet, and the udev rule
that gives the user at the seat access to the keyboards.")

# Everything goes to /usr through DESTDIR, so that the install rules see the
# package's prefix and put the udev rule into udev's vendor directory.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TARN_PROJECT_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
# The window's web commands open the browser through xdg-open.
# The screen reader bridge is loaded at run time, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libatk-bridge2.0-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/debian/postinst;${PROJECT_SOURCE_DIR}/packaging/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")

include(CPack)
