# Release packages, made with CPack (scripts/package.sh): a Debian package from the Linux build and a
# zip of zendrow-cli from the Windows build. Their version is the project's.
set(CPACK_PACKAGE_NAME zendrow)
set(CPACK_PACKAGE_VENDOR "The Zendrow developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pulls tracker music modules out of game container files")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME zendrow-cli-${PROJECT_VERSION}-windows-x86_64)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        ${PROJECT_SOURCE_DIR}/data/third-party-notices.txt DESTINATION .)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Zendrow developers <zendrow@users.noreply.github.com>")
    set(CPACK_DEBIAN_PACKAGE_SECTION sound)
    # Wrapped here because Debian shows the lines as they stand.
    set(CPACK_PACKAGE_DESCRIPTION [[
Zendrow finds the tracker music modules held in game container files (.vnr)
and writes each one, byte for byte, as a standalone file named after its song
title or after its container: the Impulse Tracker (.it) or Scream Tracker 3
(.s3m) module at a file's start, or, with the whole-file search, every IT,
S3M, FastTracker 2 (.xm) and ProTracker (.mod) module anywhere in a file,
each exactly as long as it is, also inside the zips, gzip streams, Allegro
datafiles and other archives it meets. It has a desktop window (zendrow) and a
command line (zendrow-cli); it never changes the containers and never
overwrites a file.]])
    # The libraries the programs link are worked out from the programs themselves. Qt loads its
    # platform plugins at run time, where that cannot see them, and the window cannot start without one.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
    # Zendrow's own translations are built into the window; Qt's, for its standard buttons, come
    # from the system.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
    # Debian keeps a package's licences in one file (data/copyright, in Debian's machine-readable
    # format) and, for a package that is its own upstream, its history in changelog.gz.
    include(GNUInstallDirs)
    set(_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
    add_custom_command(OUTPUT ${_changelog}
        COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/changelog > ${_changelog}
        DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
        VERBATIM)
    add_custom_target(changelog ALL DEPENDS ${_changelog})
    install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zendrow)
endif()

include(CPack)
