# Read by cpack before it packs.

# The package's time stamps are SOURCE_DATE_EPOCH, and where it is not set,
# the date of the commit the sources are at: two builds of the same commit
# then give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_HOCKEY_GIT)
  execute_process(
    COMMAND ${CPACK_HOCKEY_GIT} -C ${CPACK_HOCKEY_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND epoch)
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  endif()
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(WARNING "no commit date: set SOURCE_DATE_EPOCH for a reproducible package")
endif()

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
