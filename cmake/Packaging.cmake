# Installation ("cmake --install build --prefix DIR") and the Debian package
# ("cpack -G DEB" in a build tree: vidtrove_<version>_amd64.deb).
#
#   bin/vidtrove
#   share/vidtrove/                 the files copied into the application folder
#   share/applications/vidtrove.desktop
#   share/icons/hicolor/NxN/apps/vidtrove.png
#   share/metainfo/org.vidtrove.Vidtrove.metainfo.xml
#   share/mime/packages/vidtrove.xml   the effects scripts' MIME type
#   share/man/man1/vidtrove.1.gz
#   share/doc/vidtrove/copyright, changelog.gz
#   share/doc/vidtrove/examples/vidtrove-array.sbatch   the Slurm array job of the README

# Hardening, as Debian builds its packages: fortified string and memory
# functions, a stack protector, position-independent code and a program whose
# relocations are resolved at start and then made read-only (relro, now).
# Applied to every library and program of src/ (defined by now).
option(VIDTROVE_HARDENING "Build with the hardening flags of Debian's packages" ON)
if(VIDTROVE_HARDENING)
    include(CheckPIESupported)
    check_pie_supported()
    function(vidtrove_harden_folder folder)
        get_property(_targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(_target IN LISTS _targets)
            get_target_property(_type ${_target} TYPE)
            if(NOT _type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
                continue()
            endif()
            # The fortified functions need the optimiser.
            target_compile_definitions(${_target} PRIVATE
                $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
            target_compile_options(${_target} PRIVATE -fstack-protector-strong)
            set_target_properties(${_target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
            if(_type STREQUAL "EXECUTABLE")
                target_link_options(${_target} PRIVATE LINKER:-z,relro LINKER:-z,now)
            endif()
        endforeach()
        get_property(_folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        foreach(_sub IN LISTS _folders)
            vidtrove_harden_folder(${_sub})
        endforeach()
    endfunction()
    vidtrove_harden_folder(${PROJECT_SOURCE_DIR}/src)
endif()

set(_desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
set(_package ${PROJECT_SOURCE_DIR}/tools/package)
configure_file(${_desktop}/org.vidtrove.Vidtrove.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/org.vidtrove.Vidtrove.metainfo.xml @ONLY)
configure_file(${_desktop}/vidtrove.1 ${PROJECT_BINARY_DIR}/vidtrove.1 @ONLY)
configure_file(${_package}/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)

# The manual page and the changelog go compressed, as Debian's policy asks
# (best compression, no name or time stamp, so that builds are repeatable).
find_program(VIDTROVE_GZIP gzip REQUIRED)
foreach(_doc vidtrove.1 changelog)
    add_custom_command(
        OUTPUT ${PROJECT_BINARY_DIR}/${_doc}.gz
        COMMAND ${VIDTROVE_GZIP} -9nc ${PROJECT_BINARY_DIR}/${_doc} > ${PROJECT_BINARY_DIR}/${_doc}.gz
        DEPENDS ${PROJECT_BINARY_DIR}/${_doc}
        VERBATIM)
endforeach()
add_custom_target(vidtrove_compressed_docs ALL
    DEPENDS ${PROJECT_BINARY_DIR}/vidtrove.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)

install(TARGETS vidtrove RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/shipped/
        DESTINATION ${VIDTROVE_SHIPPED_INSTALL_DIR})
install(FILES ${_desktop}/vidtrove.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/org.vidtrove.Vidtrove.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_desktop}/vidtrove-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME vidtrove.xml)
install(FILES ${PROJECT_BINARY_DIR}/vidtrove.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_package}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vidtrove)
install(FILES ${PROJECT_SOURCE_DIR}/contrib/vidtrove-array.sbatch
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vidtrove/examples)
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
# Lines of at most 80 characters, as the package's control file wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Vidtrove keeps items lists of media files and converts whole lists with\n"
    "named converting scenarios (format, codecs and rates), from its window or\n"
    "from the command line.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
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
