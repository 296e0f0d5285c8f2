# Installing the program like any desktop program: the executables under the
# prefix, the desktop entry, the icon (SVG and PNG sizes), the AppStream
# metadata, the MIME types of the program's files, the example data and the
# README; and a Debian package of the same tree (`cpack`, the `package`
# target).
include(GNUInstallDirs)

set(ZK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS zkworks zkcli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET zksim)
    install(TARGETS zksim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The desktop's id of the program: the desktop entry's and the AppStream
# component's name.
set(ZK_DESKTOP_ID com.zelkordaworks.zkworks)
set(ZK_RELEASE_DATE 2026-12-13)
install(FILES ${ZK_PACKAGING_DIR}/${ZK_DESKTOP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${ZK_PACKAGING_DIR}/${ZK_DESKTOP_ID}.metainfo.xml
    ${PROJECT_BINARY_DIR}/packaging/${ZK_DESKTOP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${ZK_DESKTOP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ZK_PACKAGING_DIR}/zkworks-mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME zkworks.xml)
install(FILES ${ZK_PACKAGING_DIR}/icons/zkworks.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(ZK_ICON_SIZES 16 24 32 48 64 128 256)
foreach(size ${ZK_ICON_SIZES})
    install(FILES ${ZK_PACKAGING_DIR}/icons/zkworks-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME zkworks.png)
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zkworks/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zkworks)

# The Debian package: zkworks_<version>_<arch>.deb in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zkworks)
set(CPACK_PACKAGE_VENDOR "Zel Korda Works")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Gamma spectrometry workstation for the Zel-Korda NaI spectrometer")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads samples from the Zel-Korda spectrometer, analyses their spectra line by line\n\
(activity concentrations in Bq/kg or detection limits), keeps calibrations and peak\n\
lists, exchanges spectra with other programs and prints signed protocols. Includes\n\
zkcli, the command-line tool, and zksim, the instrument simulator.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zel Korda Works developers <support@zelkorda.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# The libraries from the executables' links when dpkg-shlibdeps is there; the
# platform plugins and the print support always.
find_program(ZK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZK_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4), libqt6serialport6 (>= 6.4), qt6-qpa-plugins")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
include(CPack)
