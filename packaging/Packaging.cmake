# Install rules.
#   cmake --install <build> --prefix P   programs in P/bin; menu entry, icons, MIME type, AppStream
#                                        metainfo and manual pages under P/share
#   scripts/package                      the Debian packages, from debian/ (which splits these
#                                        files into korvu-commander, korvu and korvu-sim)
#
# Installed, the commander keeps terminal.ini per user: it finds its menu entry at
# bin/../share/applications and so knows it is installed (storage/SettingsLocation.h).

include(GNUInstallDirs)

# One name for the menu entry, its icon and the metainfo.
set(KORVU_APP_ID org.korvu.Commander)
set(KORVU_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KORVU_HOMEPAGE_URL "https://korvu.org/commander" CACHE STRING "The project's home page")
set(KORVU_SCREENSHOT_URL "${KORVU_HOMEPAGE_URL}/docs/screenshot.png" CACHE STRING
    "Where the published docs/screenshot.png is, for the AppStream metainfo")
option(KORVU_DEBIAN_PACKAGE
       "Install for the Debian packages: no licence file, no desktop caches" OFF)

# The packages' version is the program's: debian/changelog names it too, and the two must agree.
if(EXISTS ${PROJECT_SOURCE_DIR}/debian/changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/debian/changelog)
  file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog korvu_changelog_top LIMIT_COUNT 1)
  string(REGEX MATCH "\\(([^)]*)\\)" korvu_changelog_version "${korvu_changelog_top}")
  if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "debian/changelog is at version ${CMAKE_MATCH_1}, the project at "
                        "${PROJECT_VERSION}: give both the same version")
  endif()
endif()

install(TARGETS korvu-commander korvu-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET korvu)
  install(TARGETS korvu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${KORVU_PACKAGING_DIR}/${KORVU_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KORVU_PACKAGING_DIR}/korvu-commander.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
configure_file(${KORVU_PACKAGING_DIR}/${KORVU_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${KORVU_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${KORVU_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KORVU_PACKAGING_DIR}/icons/scalable/${KORVU_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48x48 256x256)
  install(FILES ${KORVU_PACKAGING_DIR}/icons/${size}/${KORVU_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
set(KORVU_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/korvu-commander)
install(FILES ${PROJECT_SOURCE_DIR}/examples/README.md ${PROJECT_SOURCE_DIR}/examples/fahrenheit.kvu
              ${PROJECT_SOURCE_DIR}/examples/circle-area.kvu ${PROJECT_SOURCE_DIR}/examples/countdown.kvu
        DESTINATION ${KORVU_DOC_DIR}/examples)

include(${KORVU_PACKAGING_DIR}/Manpages.cmake)

# A direct install tells the desktop about the MIME type and the menu entry at once; a package
# leaves that to the system's triggers (and must not ship the caches).
if(NOT KORVU_DEBIAN_PACKAGE)
  install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
      foreach(step "update-mime-database;mime" "update-desktop-database;applications")
        list(GET step 0 tool)
        list(GET step 1 folder)
        find_program(korvu_tool ${tool})
        if(korvu_tool)
          execute_process(COMMAND ${korvu_tool} "${CMAKE_INSTALL_PREFIX}/share/${folder}"
                          OUTPUT_QUIET ERROR_QUIET)
        endif()
        unset(korvu_tool CACHE)
      endforeach()
    endif()
  ]])
  # The package korvu installs the example udev rule as one of its documents (debian/korvu.docs),
  # at the same place.
  install(FILES ${KORVU_PACKAGING_DIR}/korvu-calculator.rules
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvu)
  # A package keeps the licence in its copyright file instead.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${KORVU_DOC_DIR})
endif()
