# Manual pages, made at build time by help2man from each program's --help, gzipped as Debian
# keeps them. Without help2man the build goes on without them.
find_program(KORVU_HELP2MAN help2man)
find_program(KORVU_GZIP gzip)
if(NOT KORVU_HELP2MAN OR NOT KORVU_GZIP)
  message(STATUS "help2man or gzip not found: no manual pages (apt-get install help2man)")
  return()
endif()

set(korvu_man_pages)
# korvu_man_page(TARGET "what it is"): <build>/man/TARGET.1.gz from "TARGET --help".
function(korvu_man_page target name)
  set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
  # Run from PATH so that the usage lines name the program, not its build folder.
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env "PATH=$<TARGET_FILE_DIR:${target}>:$ENV{PATH}"
            QT_QPA_PLATFORM=offscreen
            ${KORVU_HELP2MAN} --no-info --no-discard-stderr
            "--version-string=${PROJECT_VERSION}" "--name=${name}" --section=1
            --output=${page} ${target}
    COMMAND ${KORVU_GZIP} -9nf ${page}
    DEPENDS ${target} VERBATIM)
  set(korvu_man_pages ${korvu_man_pages} ${page}.gz PARENT_SCOPE)
endfunction()

korvu_man_page(korvu-commander "move keystroke programs between a PC and a Korvu calculator")
korvu_man_page(korvu-sim "a simulated Korvu calculator on a pseudo-terminal or a serial port")
if(TARGET korvu)
  korvu_man_page(korvu "the Korvu calculator from the command line")
endif()
add_custom_target(korvu-man ALL DEPENDS ${korvu_man_pages})
install(FILES ${korvu_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
