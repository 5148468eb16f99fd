# Install rules and the Debian package.
#   cmake --install <build> --prefix P   programs in P/bin; menu entry, icons, MIME type, AppStream
#                                        metainfo and manual pages under P/share
#   scripts/package                      the .deb (CPack, dependencies from dpkg-shlibdeps)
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
       "Install for the Debian package: its copyright and changelog, no desktop caches" OFF)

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
endif()

if(KORVU_DEBIAN_PACKAGE)
  # Debian keeps the licence in copyright and the history in changelog.Debian.gz.
  set(changelog ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
    COMMAND gzip -9n -c ${KORVU_PACKAGING_DIR}/debian/changelog > ${changelog}
    DEPENDS ${KORVU_PACKAGING_DIR}/debian/changelog VERBATIM)
  add_custom_target(korvu-debian-changelog ALL DEPENDS ${changelog})
  install(FILES ${KORVU_PACKAGING_DIR}/debian/copyright ${changelog} DESTINATION ${KORVU_DOC_DIR})
  # CPack's strip keeps the compilers' notes in .comment; Debian's packages carry none.
  find_program(KORVU_OBJCOPY objcopy REQUIRED)
  install(CODE "
    foreach(program korvu-commander korvu-sim korvu)
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
      if(EXISTS \"\${file}\")
        execute_process(COMMAND \"${KORVU_OBJCOPY}\" --remove-section=.comment \"\${file}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  ")
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${KORVU_DOC_DIR})
endif()

set(CPACK_PACKAGE_NAME korvu-commander)
set(CPACK_PACKAGE_VENDOR "The Korvu Commander developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "move keystroke programs between a PC and a Korvu calculator")
set(CPACK_PACKAGE_INSTALL_DIRECTORY korvu-commander)
set(CPACK_STRIP_FILES ON)
if(NOT CPACK_GENERATOR)
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_PACKAGE_NAME korvu-commander)
# The Debian revision: 0.2-1 follows the first package, 0.2, which kept a shared settings file.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KORVU_HOMEPAGE_URL})
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER
      "Korvu Commander maintainers <maintainers@users.noreply.c-seed-558c0bc9.example>")
endif()
# The long description under the summary line; CPack indents it for the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Korvu Commander reads the program of a Korvu programmable calculator over a
serial line, shows it as hexadecimal codes or as the calculator's mnemonics,
saves and loads program files (.kvu) and writes a program back.
.
The package also holds korvu-sim, a simulated calculator on a pseudo-terminal
for trying the commander without the hardware.")
if(TARGET korvu)
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
.
korvu does the same transfers from the command line, and lists and assembles
program files.")
endif()
# Dependencies come from the programs' shared libraries (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Maintainer scripts only remove the shared settings folder of the first package on upgrade.
configure_file(${KORVU_PACKAGING_DIR}/debian/postinst ${CMAKE_BINARY_DIR}/debian/postinst COPYONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
               WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
