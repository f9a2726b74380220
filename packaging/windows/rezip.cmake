# Run by cpack once it has made the zip: makes it again from the staged
# files with zip.py, so that it holds nothing but their names, contents and
# one time, that of the commit (or SOURCE_DATE_EPOCH).
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT epoch AND CPACK_HOCKEY_GIT)
  execute_process(
    COMMAND ${CPACK_HOCKEY_GIT} -C ${CPACK_HOCKEY_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch)
  message(WARNING "no commit date: set SOURCE_DATE_EPOCH for a reproducible zip")
  string(TIMESTAMP epoch "%s")
endif()
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND ${CPACK_HOCKEY_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip.py ${zip}
            ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_PACKAGE_FILE_NAME} ${epoch}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
