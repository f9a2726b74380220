# Makes the Windows zip with cpack, as a user of the build would, and checks
# what it holds: in hockey-VERSION-win64/, the stripped hockey.exe with its
# version resource, LEIAME.TXT, README.TXT, the licence and the two example
# inputs, the texts with CR LF line ends. Then builds the program again in
# another tree and checks that its zip has the same bytes.
#
#   cmake -DBUILD=... -DWORK=... -DVERSION=... -DSOURCE=... -DTOOLCHAIN=...
#         -DGENERATOR=... -DWINDRES=... -P package.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SOURCE_DATE_EPOCH} 1766534400) # one time for both zips

function(make_zip build out)
  execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP
    --config ${build}/CPackConfig.cmake -B ${out}
    RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed OR NOT EXISTS ${out}/hockey-${VERSION}-win64.zip)
    message(FATAL_ERROR "cpack made no zip in ${out}:\n${log}")
  endif()
endfunction()

make_zip(${BUILD} ${WORK})
set(top hockey-${VERSION}-win64)
set(zip ${WORK}/${top}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
set(expected ${top}/LEIAME.TXT ${top}/LICENSE.TXT ${top}/README.TXT
  ${top}/exemplo-utf8.txt ${top}/exemplo.txt ${top}/hockey.exe)
if(failed OR NOT listing STREQUAL expected)
  message(FATAL_ERROR "${zip} holds ${listing}, not ${expected}")
endif()

file(MAKE_DIRECTORY ${WORK}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip}
  WORKING_DIRECTORY ${WORK}/unpacked COMMAND_ERROR_IS_FATAL ANY)
set(unpacked ${WORK}/unpacked/${top})

# Every line of every text ends with CR LF; LEIAME.TXT starts with UTF-8's
# byte order mark.
foreach(text LEIAME.TXT LICENSE.TXT README.TXT exemplo-utf8.txt exemplo.txt)
  file(READ ${unpacked}/${text} bytes HEX)
  string(REGEX MATCHALL "(0d)?0a" ends "${bytes}")
  string(REGEX MATCHALL "0d0a" crlf "${bytes}")
  list(LENGTH ends lines)
  list(LENGTH crlf windows_lines)
  if(lines EQUAL 0 OR NOT lines EQUAL windows_lines)
    message(FATAL_ERROR "${text}: ${windows_lines} of ${lines} lines end with CR LF")
  endif()
endforeach()
file(READ ${unpacked}/LEIAME.TXT mark LIMIT 3 HEX)
if(NOT mark STREQUAL "efbbbf")
  message(FATAL_ERROR "LEIAME.TXT starts with ${mark}, not UTF-8's mark")
endif()

# hockey.exe is stripped, and carries the project's version for Explorer.
file(SIZE ${unpacked}/hockey.exe size)
if(size GREATER 200000)
  message(FATAL_ERROR "hockey.exe is ${size} bytes: not stripped")
endif()
execute_process(COMMAND ${WINDRES} -i ${unpacked}/hockey.exe -O rc
  OUTPUT_VARIABLE resources RESULT_VARIABLE failed)
string(REPLACE "." ", " comma_version "${VERSION}")
foreach(line "FILEVERSION ${comma_version}, 0"
    "VALUE \"ProductVersion\", \"${VERSION}\"" "VALUE \"ProductName\", \"hockey\""
    "VALUE \"LegalCopyright\", \"Copyright")
  string(FIND "${resources}" "${line}" at)
  if(failed OR at LESS 0)
    message(FATAL_ERROR "hockey.exe's resources lack '${line}':\n${resources}")
  endif()
endforeach()

# The same sources built in another tree give the same zip.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/again
    -G ${GENERATOR} --toolchain ${TOOLCHAIN} -DHOCKEY_TESTS=OFF
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/again --target hockey
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
make_zip(${WORK}/again ${WORK}/again-zip)
file(SHA256 ${zip} first)
file(SHA256 ${WORK}/again-zip/${top}.zip second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two builds gave different zips")
endif()
message(STATUS "${zip}: ${listing}, ${size} bytes of hockey.exe, reproducible")
