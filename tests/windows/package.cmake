# Makes the Windows zip with cpack, as a user of the build would, and checks
# what it holds: hockey.exe, the README and the licence, in
# hockey-VERSION-win64/.
#
#   cmake -DBUILD=... -DWORK=... -DVERSION=... -P package.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP
  --config ${BUILD}/CPackConfig.cmake -B ${WORK}
  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
set(zip ${WORK}/hockey-${VERSION}-win64.zip)
if(failed OR NOT EXISTS ${zip})
  message(FATAL_ERROR "cpack made no ${zip}:\n${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
list(SORT listing)
set(expected hockey-${VERSION}-win64/LICENSE.txt
  hockey-${VERSION}-win64/README.txt hockey-${VERSION}-win64/hockey.exe)
if(failed OR NOT listing STREQUAL expected)
  message(FATAL_ERROR "${zip} holds ${listing}, not ${expected}")
endif()
message(STATUS "${zip}: ${listing}")
