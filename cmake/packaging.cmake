# The Debian package of the tovra program and its module (cpack -G DEB in the build folder).
# Its runtime dependencies (the FFmpeg libraries, the C++ runtime) come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "runs the TOVRA video restoration filters (Filtres_TOVRA.vdf) on video files")
set(CPACK_PACKAGE_DESCRIPTION
    "tovra loads the eighteen TOVRA restoration filters and runs chains of them on video files, "
    "Y4M and raw streams: inverse telecine, deinterlacers, noise and VHS filters.")
set(CPACK_PACKAGE_CONTACT "TOVRA team <tovra@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
