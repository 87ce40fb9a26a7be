# Installation ("cmake --install build --prefix DIR") and the Debian package
# ("cpack -G DEB" in a build tree: vidtrove_<version>_amd64.deb).
#
#   bin/vidtrove
#   share/vidtrove/                 the files copied into the application folder
#   share/applications/vidtrove.desktop
#   share/icons/hicolor/NxN/apps/vidtrove.png
#   share/metainfo/org.vidtrove.Vidtrove.metainfo.xml
#   share/man/man1/vidtrove.1

set(_desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
configure_file(${_desktop}/org.vidtrove.Vidtrove.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/org.vidtrove.Vidtrove.metainfo.xml @ONLY)
configure_file(${_desktop}/vidtrove.1 ${PROJECT_BINARY_DIR}/vidtrove.1 @ONLY)

install(TARGETS vidtrove RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/shipped/
        DESTINATION ${VIDTROVE_SHIPPED_INSTALL_DIR})
install(FILES ${_desktop}/vidtrove.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/org.vidtrove.Vidtrove.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/vidtrove.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(_size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/app/AAA-${_size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
            RENAME vidtrove.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vidtrove)
set(CPACK_PACKAGE_VENDOR Trovelabs)
set(CPACK_PACKAGE_CONTACT "Trovelabs <support@vidtrove.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch converter for video and audio files")
set(CPACK_PACKAGE_DESCRIPTION
    "Vidtrove keeps items lists of media files and converts whole lists with named converting scenarios (format, codecs and rates), from its window or from the command line.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vidtrove)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.vidtrove.org)
# The shared libraries come from dpkg-shlibdeps; ffmpeg converts and reads the
# camera (ffplay plays a file), the SVG plug-in draws icons and the screen
# player loads libmpv when it starts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, libqt6svg6, libmpv2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdg-utils, pulseaudio | pipewire-pulse, gstreamer1.0-plugins-good, gstreamer1.0-libav")
include(CPack)
