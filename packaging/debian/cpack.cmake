# Read by cpack before it packs.

# The package's time stamps: SOURCE_DATE_EPOCH, or the commit's time.
include(${CMAKE_CURRENT_LIST_DIR}/../epoch.cmake)

# Debug information holds the build's paths, and through the build ID they
# reach the stripped program: only a release build packs the same bytes
# wherever it is built.
if(NOT CPACK_HOCKEY_BUILD_TYPE STREQUAL "Release")
  message(WARNING "packing a '${CPACK_HOCKEY_BUILD_TYPE}' build: "
    "the package is meant to be made in a release build")
endif()

# A packaged program links the C library dynamically, as Debian's policy
# asks: the library's security updates then reach it, and iconv loads its
# modules from the same C library as the program's.
if(CPACK_HOCKEY_STATIC)
  message(WARNING "packing a statically linked program: the package is "
    "meant to be made by `cmake --workflow --preset deb` (-DHOCKEY_STATIC=OFF)")
endif()
