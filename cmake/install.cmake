# `cmake --install build --prefix PREFIX`: the game, its assets and the desktop integration.
include(GNUInstallDirs)

install(TARGETS fallwise RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The binary looks for its assets in ../share/fallwise/assets beside itself.
install(DIRECTORY assets DESTINATION ${CMAKE_INSTALL_DATADIR}/fallwise
        PATTERN "*.py" EXCLUDE PATTERN "__pycache__" EXCLUDE)
install(FILES packaging/fallwise.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/io.github.fallwise.Fallwise.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/fallwise.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/fallwise-256.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME fallwise.png)
configure_file(packaging/fallwise.6 ${CMAKE_BINARY_DIR}/fallwise.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/fallwise.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Installs into a temporary prefix and plays the first level there, headless, from the installed
# binary alone (no --assets).
add_test(NAME InstalledGame.PlaysLevelZeroFromItsPrefix
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                 -P ${CMAKE_SOURCE_DIR}/cmake/install_test.cmake)
set_tests_properties(InstalledGame.PlaysLevelZeroFromItsPrefix PROPERTIES TIMEOUT 300)
