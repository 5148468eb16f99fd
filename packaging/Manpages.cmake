# Manual pages, written at build time by korvu-manual (tools/manual) from the texts the programs
# show themselves, and gzipped as Debian keeps them. The date on a page is that of the newest
# debian/changelog entry, so that the same sources make the same pages.
find_program(KORVU_GZIP gzip)
if(NOT TARGET korvu-manual OR NOT KORVU_GZIP)
  message(STATUS "korvu-manual or gzip is missing: no manual pages")
  return()
endif()

set(korvu_changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
if(NOT EXISTS ${korvu_changelog})
  set(korvu_changelog)
endif()

set(korvu_man_pages)
foreach(page korvu korvu-commander korvu-sim)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.1)
  add_custom_command(OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND korvu-manual ${page} ${out} ${korvu_changelog}
    COMMAND ${KORVU_GZIP} -9nf ${out}
    DEPENDS korvu-manual ${korvu_changelog} VERBATIM)
  list(APPEND korvu_man_pages ${out}.gz)
endforeach()
add_custom_target(korvu-man ALL DEPENDS ${korvu_man_pages})
install(FILES ${korvu_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
