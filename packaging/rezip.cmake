# Run by cpack once it has made a zip (CPACK_POST_BUILD_SCRIPTS): makes it
# again from the staged files with zip.py, so that it holds nothing but
# their names, contents and one time, SOURCE_DATE_EPOCH or the commit's.
# cpack's own zip records each file's times, which no build controls.
include(${CMAKE_CURRENT_LIST_DIR}/epoch.cmake)
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT epoch)
  string(TIMESTAMP epoch "%s")
endif()
# The files go under a folder named after the package unless the package
# is made without one.
set(top)
if(NOT DEFINED CPACK_INCLUDE_TOPLEVEL_DIRECTORY OR CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
  set(top ${CPACK_PACKAGE_FILE_NAME})
endif()
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND ${CPACK_HOCKEY_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip.py ${zip}
            ${CPACK_TEMPORARY_DIRECTORY} ${epoch} ${top}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
