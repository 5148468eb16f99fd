# Install rules and the Debian package.
#   cmake --install <build> --prefix P   programs in P/bin, the menu entry and icons under P/share
#   scripts/package                      the .deb (CPack, dependencies from dpkg-shlibdeps)

include(GNUInstallDirs)

# One name for the menu entry and its icon.
set(KORVU_APP_ID org.korvu.Commander)
set(KORVU_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# The commander keeps terminal.ini beside its executable. Installed for a whole system that folder
# is not the user's to write, so the package puts the program in a folder of its own whose
# terminal.ini points to a file the serial-port users (group dialout) may write; bin/ holds a
# link to the program. Plain installs into a prefix of one's own keep it in bin/.
set(KORVU_SETTINGS_DIR "" CACHE PATH
    "Folder of a shared, writable terminal.ini for a system install (empty: beside the program)")
if(KORVU_SETTINGS_DIR)
  set(KORVU_PROGRAM_DIR lib/korvu-commander)
  install(TARGETS korvu-commander RUNTIME DESTINATION ${KORVU_PROGRAM_DIR})
  install(CODE "
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(MAKE_DIRECTORY \"\${root}/${CMAKE_INSTALL_BINDIR}\")
    execute_process(COMMAND \${CMAKE_COMMAND} -E create_symlink
      ../${KORVU_PROGRAM_DIR}/korvu-commander \"\${root}/${CMAKE_INSTALL_BINDIR}/korvu-commander\")
    execute_process(COMMAND \${CMAKE_COMMAND} -E create_symlink
      ${KORVU_SETTINGS_DIR}/terminal.ini \"\${root}/${KORVU_PROGRAM_DIR}/terminal.ini\")
  ")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/postinst.in ${CMAKE_BINARY_DIR}/debian/postinst
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                 GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/postrm.in ${CMAKE_BINARY_DIR}/debian/postrm
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                 GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
      ${CMAKE_BINARY_DIR}/debian/postinst ${CMAKE_BINARY_DIR}/debian/postrm)
else()
  install(TARGETS korvu-commander RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS korvu-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET korvu)
  install(TARGETS korvu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${KORVU_PACKAGING_DIR}/${KORVU_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KORVU_PACKAGING_DIR}/icons/scalable/${KORVU_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48x48 256x256)
  install(FILES ${KORVU_PACKAGING_DIR}/icons/${size}/${KORVU_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/examples/README.md ${PROJECT_SOURCE_DIR}/examples/fahrenheit.kvu
              ${PROJECT_SOURCE_DIR}/examples/circle-area.kvu ${PROJECT_SOURCE_DIR}/examples/countdown.kvu
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvu-commander/examples)

set(CPACK_PACKAGE_NAME korvu-commander)
set(CPACK_PACKAGE_VENDOR "Korvu Commander")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "move keystroke programs between a PC and a Korvu calculator")
set(CPACK_PACKAGE_INSTALL_DIRECTORY korvu-commander)
set(CPACK_STRIP_FILES ON)
if(NOT CPACK_GENERATOR)
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_PACKAGE_NAME korvu-commander)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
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

include(CPack)
