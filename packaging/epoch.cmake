# Included by the scripts that cpack runs: the time every package's stamps
# take is SOURCE_DATE_EPOCH, and where it is not set, the time of the commit
# the sources are at (CPACK_HOCKEY_GIT in CPACK_HOCKEY_SOURCE_DIR), so that
# two builds of the same commit give the same bytes.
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
