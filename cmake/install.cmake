# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts in place: the program; its resources where it
# looks for them from its own folder (../share/quorin, QUORIN_INSTALLED_RESOURCES);
# and what a desktop needs to offer it: the menu entry with the types it
# opens, the types of its own files and its icon; and what a distribution
# ships beside it: the manual page, the software centre's metadata and the
# licences.
install(TARGETS quorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The reader program is the program's own, not a command: it goes where the
# program looks for it (ReaderPool::readerProgram).
install(TARGETS quorin-reader RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quorin)
install(DIRECTORY ${QUORIN_BIN_DIR}/bitmaps ${QUORIN_BIN_DIR}/misc ${QUORIN_BIN_DIR}/joblists ${QUORIN_BIN_DIR}/magick
  DESTINATION ${QUORIN_INSTALL_RESOURCES_DIR})
install(DIRECTORY ${QUORIN_ICON_THEME_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/quorin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/quorin-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME quorin.xml)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/example.quorin.Quorin.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/quorin.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/THIRD-PARTY.md
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorin)
# The desktop learns of the new types, the entry and the icon from caches
# that a package's triggers would refresh; an install into a staging folder
# (DESTDIR) leaves them to the package.
install(CODE "set(QUORIN_SHARE_DIR \"${CMAKE_INSTALL_DATADIR}\")")
install(CODE [[
  set(share "${CMAKE_INSTALL_PREFIX}/${QUORIN_SHARE_DIR}")
  find_program(QUORIN_UPDATE_MIME update-mime-database)
  find_program(QUORIN_UPDATE_DESKTOP update-desktop-database)
  find_program(QUORIN_UPDATE_ICONS gtk-update-icon-cache)
  if("$ENV{DESTDIR}" STREQUAL "")
    if(QUORIN_UPDATE_MIME)
      execute_process(COMMAND ${QUORIN_UPDATE_MIME} "${share}/mime")
    endif()
    if(QUORIN_UPDATE_DESKTOP)
      execute_process(COMMAND ${QUORIN_UPDATE_DESKTOP} -q "${share}/applications")
    endif()
    if(QUORIN_UPDATE_ICONS AND EXISTS "${share}/icons/hicolor/index.theme")
      execute_process(COMMAND ${QUORIN_UPDATE_ICONS} -q -t "${share}/icons/hicolor")
    endif()
  endif()
]])
