# Installing the programs where the FHS says, with what a desktop needs:
# menu entries, icons, AppStream metadata, the title file type, manual
# pages made from the programs' own --help, and shell completion.
# `cpack -G DEB` (scripts/package) makes a Debian package of the same tree.

set(_dist ${PROJECT_SOURCE_DIR}/dist)
set(_share ${CMAKE_INSTALL_DATADIR})
set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/quorvel)

set(_programs qtitle)
if(TARGET QuorvelReader)
  list(APPEND _programs QuorvelReader)
endif()
if(TARGET Shelvane)
  list(APPEND _programs Shelvane)
endif()
install(TARGETS ${_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The PNG library is the programs' own: a private folder, found from the
# program's folder (QUORVEL_PRIVATE_LIB_FROM_BIN).
install(TARGETS lpngce LIBRARY DESTINATION ${QUORVEL_PRIVATE_LIBDIR})

install(FILES ${_dist}/copyright DESTINATION ${_docdir})
set(_changelog ${CMAKE_BINARY_DIR}/dist/changelog.gz)
add_custom_command(OUTPUT ${_changelog}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
                   COMMAND gzip -9nc ${_dist}/changelog > ${_changelog}
                   DEPENDS ${_dist}/changelog VERBATIM)
set(_generated ${_changelog})
install(FILES ${_changelog} DESTINATION ${_docdir})

foreach(_app IN ITEMS QuorvelReader Shelvane)
  if(TARGET ${_app})
    install(FILES ${_dist}/org.quorvel.${_app}.desktop DESTINATION ${_share}/applications)
    install(FILES ${_dist}/org.quorvel.${_app}.metainfo.xml DESTINATION ${_share}/metainfo)
    install(FILES ${_dist}/icons/org.quorvel.${_app}.svg DESTINATION ${_share}/icons/hicolor/scalable/apps)
    foreach(_size IN ITEMS 16 24 32 48 64 128 256)
      install(FILES ${_dist}/icons/${_size}x${_size}/org.quorvel.${_app}.png
              DESTINATION ${_share}/icons/hicolor/${_size}x${_size}/apps)
    endforeach()
  endif()
endforeach()
if(TARGET QuorvelReader)
  install(FILES ${_dist}/quorvel-title.xml DESTINATION ${_share}/mime/packages)
endif()

foreach(_program IN ITEMS qtitle Shelvane)
  if(TARGET ${_program})
    install(FILES ${_dist}/completions/${_program} DESTINATION ${_share}/bash-completion/completions)
  endif()
endforeach()

# Manual pages: help2man turns each program's --help into its page, so the
# page and the program never say different things.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(_summary_qtitle "inspect, build, export and convert titles and manage a device's notes")
  set(_summary_QuorvelReader "read compressed electronic books (titles)")
  set(_summary_Shelvane "manage the titles and notes of a reader's device")
  foreach(_program IN LISTS _programs)
    set(_page ${CMAKE_BINARY_DIR}/man/${_program}.1)
    add_custom_command(OUTPUT ${_page}.gz
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                       COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                               ${HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
                               --name=${_summary_${_program}} --include=${_dist}/man/common.h2m
                               --output=${_page} $<TARGET_FILE:${_program}>
                       COMMAND gzip -9nf ${_page}
                       DEPENDS ${_program} ${_dist}/man/common.h2m VERBATIM)
    list(APPEND _generated ${_page}.gz)
    install(FILES ${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
else()
  message(STATUS "help2man not found: no manual pages")
endif()
add_custom_target(quorvel_dist ALL DEPENDS ${_generated})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Quorvel developers <developers@quorvel.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for compressed electronic books, with its title manager")
set(CPACK_PACKAGE_DESCRIPTION "Quorvel Reader opens titles: compressed electronic books with chapters,
pictures, a contents tree, index lists, search, bookmarks and annotations.
Shelvane installs titles on the reader's device folder and backs up its
notes, and qtitle does the same from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorvel.example.org/")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
