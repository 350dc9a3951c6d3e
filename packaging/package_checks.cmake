# Read by cpack before it packs: only an optimised build without the
# sanitizers, whose programs go to /usr/games, makes a package.
if(CPACK_TALVORIN_SANITIZE OR CPACK_TALVORIN_BUILD_TYPE STREQUAL "Debug")
  set(problem "is a sanitizer or debug build")
elseif(NOT CPACK_TALVORIN_BINDIR STREQUAL "games")
  set(problem "installs the programs in ${CPACK_TALVORIN_BINDIR}, not in games")
endif()
if(problem)
  message(FATAL_ERROR
    "This build folder ${problem}: make the package with tools/build-deb, "
    "which makes a Release build of its own for it.")
endif()
