# Installing the game (`make install`, cmake --install) and its Debian package (`make package`).
# The layout is the one FindDataFolder looks for: programs in <prefix>/games (where Debian
# keeps games, on every user's PATH), data in <prefix>/share/parklot.
include(GNUInstallDirs)
set(PARKLOT_INSTALL_BINDIR games)

install(TARGETS parklot_sim RUNTIME DESTINATION ${PARKLOT_INSTALL_BINDIR})
if(TARGET parklot)
  install(TARGETS parklot RUNTIME DESTINATION ${PARKLOT_INSTALL_BINDIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/parklot)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/parklot.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/parklot.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages and the package's change log go compressed, as Debian keeps them.
find_program(GZIP gzip REQUIRED)
set(compressed)
foreach(page parklot.6 parklot_sim.6 changelog)
  set(out ${CMAKE_BINARY_DIR}/packaging/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/${page} > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${page} VERBATIM)
  list(APPEND compressed ${out})
endforeach()
add_custom_target(parklot_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/packaging/parklot.6.gz ${CMAKE_BINARY_DIR}/packaging/parklot_sim.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parklot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Parklot developers <parklot@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "idle parking-lot game")
set(CPACK_PACKAGE_DESCRIPTION "Cars roll onto the entrance bays; tap a car, then a place that suits
what it asks for (a side or a row, a place for a disabled driver, a charger,
a fuel pump). The car drives there, parks, pays and leaves. Money buys new
slots, bays and the gate to the next of six areas. Includes parklot_sim,
which plays the game headless with a bot.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries come from dpkg-shlibdeps; the fonts are opened at run time, so it
# cannot see them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fontconfig")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
