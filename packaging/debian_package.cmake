# The Debian package: `cpack -G DEB` in a build folder makes
# talvorin_<version>_<arch>.deb there from what `cmake --install` puts in
# place, under /usr, with the programs stripped and the dependencies that
# dpkg-shlibdeps finds for them. tools/build-deb makes it from a Release
# build of its own.
set(TALVORIN_PACKAGE_MAINTAINER "The TALVORIN developers <developers@talvorin.invalid>"
  CACHE STRING "The Maintainer line of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The TALVORIN developers")
set(CPACK_PACKAGE_CONTACT ${TALVORIN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "letter sliding-tile puzzle for the terminal or a window")
# CPack turns blank lines into the lone dots of the control file's
# description.
set(CPACK_PACKAGE_DESCRIPTION
  "Slide five letters and a blank on a board of three columns and two rows
until it reads the first five letters of the answer to a clue. The board is
scrambled by a random walk of the blank before each game; the game counts
the moves and the time, and keeps the fewest moves and the fastest time as
records.

The game draws the screen of a PC's colour text mode: in the terminal, in a
window of its own with the PC's font and blinking cells, and it beeps through
the sound device. The package also holds talvorin-puzzles, which makes puzzle
sets of your own from a list of words and clues, and the built-in set.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window cannot open without the font; the terminal needs nothing more.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-pc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Debian keeps manual pages and changelogs compressed; `cmake --install`
# leaves them plain.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_staged_files.cmake)
# A package of a sanitizer or debug build would need the sanitizers'
# libraries and run at a fraction of the speed, and Debian wants a game's
# programs in /usr/games: cpack refuses a build folder made otherwise.
set(CPACK_TALVORIN_BUILD_TYPE ${CMAKE_BUILD_TYPE})
set(CPACK_TALVORIN_SANITIZE ${TALVORIN_SANITIZE})
set(CPACK_TALVORIN_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_checks.cmake)
include(CPack)
