# Makes the Windows zip with cpack, as a user of the build would, and checks
# what it holds: in hockey-VERSION-win64/, the stripped hockey.exe with its
# version resource and no time stamp but the commit's, LEIAME.TXT,
# README.TXT, the licence and the two example inputs, the texts with CR LF
# line ends. Then checks that the zip has the same bytes from another build
# tree, and packed again with SOURCE_DATE_EPOCH set to the commit's time.
#
#   cmake -DBUILD=... -DWORK=... -DVERSION=... -DSOURCE=... -DTOOLCHAIN=...
#         -DGENERATOR=... -DWINDRES=... -DEMULATOR=... -P package.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# As a user builds: the zip's one time is then the commit's.
unset(ENV{SOURCE_DATE_EPOCH})
find_program(GIT git REQUIRED)
execute_process(COMMAND ${GIT} -C ${SOURCE} log -1 --format=%ct
  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)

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

# Every line of every text ends with CR LF.
foreach(text LEIAME.TXT LICENSE.TXT README.TXT exemplo-utf8.txt exemplo.txt)
  file(READ ${unpacked}/${text} bytes HEX)
  # A blank after every byte, so that a match starts at a byte ("20a3" holds
  # no line end).
  string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
  string(REGEX MATCHALL "(0d )?0a " ends "${bytes}")
  string(REGEX MATCHALL "0d 0a " crlf "${bytes}")
  list(LENGTH ends lines)
  list(LENGTH crlf windows_lines)
  if(lines EQUAL 0 OR NOT lines EQUAL windows_lines)
    message(FATAL_ERROR "${text}: ${windows_lines} of ${lines} lines end with CR LF")
  endif()
endforeach()

# The two guides start with UTF-8's byte order mark, and fit an 80-column
# console however `type` shows them, UTF-8 or a byte a character: no line
# over 79 bytes. Each heading's underline is as long as the heading, in
# characters (UTF-8's continuation bytes, 80 to BF, left out).
string(ASCII 128 first_continuation)
string(ASCII 191 last_continuation)
foreach(text LEIAME.TXT README.TXT)
  file(READ ${unpacked}/${text} mark LIMIT 3 HEX)
  if(NOT mark STREQUAL "efbbbf")
    message(FATAL_ERROR "${text} starts with ${mark}, not UTF-8's mark")
  endif()
  file(READ ${unpacked}/${text} content OFFSET 3)
  # One list item a line: what a CMake list would take for its own
  # separators and brackets is replaced, byte for byte.
  string(REGEX REPLACE "[][;]" "." content "${content}")
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(above "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(LENGTH "${line}" length)
    if(length GREATER 79)
      message(FATAL_ERROR "${text}:${number} is ${length} bytes long: "
        "it wraps in an 80-column console\n${line}")
    endif()
    string(REGEX REPLACE "[${first_continuation}-${last_continuation}]" ""
      characters "${above}")
    string(LENGTH "${characters}" above_length)
    if(line MATCHES "^(=+|-+)$" AND NOT length EQUAL above_length)
      message(FATAL_ERROR "${text}:${number}: an underline of ${length} "
        "under a heading of ${above_length}\n${above}\n${line}")
    endif()
    set(above "${line}")
  endforeach()
endforeach()

# The accented player of the examples is the best, so that a wrong
# encoding shows: each example, read with its own, names João in the
# report; the code page 850 one read as UTF-8 has João refused, and names
# Rui.
string(ASCII 198 a_tilde_850) # ã in code page 850
foreach(run "exemplo.txt;;do Jo${a_tilde_850}o com  76.32 pontos."
    "exemplo-utf8.txt;--encoding=utf-8;do João com  76.32 pontos."
    "exemplo.txt;--encoding=utf-8;do Rui com  58.00 pontos.")
  list(GET run 0 input)
  list(GET run 1 option)
  list(GET run 2 best)
  execute_process(COMMAND ${EMULATOR} ${unpacked}/hockey.exe ${option}
    INPUT_FILE ${unpacked}/${input} OUTPUT_VARIABLE output
    RESULT_VARIABLE status)
  string(FIND "${output}" "${best}" at)
  if(NOT status EQUAL 0 OR at LESS 0)
    message(FATAL_ERROR "hockey.exe ${option} < ${input}: status ${status}, "
      "and not '${best}' in\n${output}")
  endif()
endforeach()

# hockey.exe is stripped, as it was built (nothing in packing changes it),
# and carries the project's version for Explorer.
# Unstripped it is four times the 128 KiB that docs/windows.md promises.
file(SIZE ${unpacked}/hockey.exe size)
if(size GREATER 131072)
  message(FATAL_ERROR "hockey.exe is ${size} bytes: not stripped, or over "
    "the 128 KiB that docs/windows.md gives")
endif()
file(SHA256 ${unpacked}/hockey.exe packed)
file(SHA256 ${BUILD}/hockey.exe built)
if(NOT packed STREQUAL built)
  message(FATAL_ERROR "the zip's hockey.exe is not the one built")
endif()

# The PE header's time stamp (its file header, at the offset that 0x3C
# holds, 4 bytes after the signature and 4 more) is 0 or the commit's time.
function(read_le32 file offset out)
  file(READ ${file} hex OFFSET ${offset} LIMIT 4 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" hex "${hex}")
  math(EXPR value "0x${hex}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()
read_le32(${unpacked}/hockey.exe 60 pe)
math(EXPR at "${pe} + 8")
read_le32(${unpacked}/hockey.exe ${at} stamp)
if(NOT stamp EQUAL 0 AND NOT stamp EQUAL commit_time)
  message(FATAL_ERROR "hockey.exe's PE header is stamped ${stamp}, neither 0 "
    "nor the commit's time ${commit_time}")
endif()
execute_process(COMMAND ${WINDRES} -i ${unpacked}/hockey.exe -O rc
  OUTPUT_VARIABLE resources RESULT_VARIABLE failed)
string(REPLACE "." ", " comma_version "${VERSION}")
# The description, what Explorer shows first, with its accents: windres
# writes the UTF-16 string back in octal Latin-1 (ç, ã).
foreach(line "FILEVERSION ${comma_version}, 0"
    "VALUE \"ProductVersion\", \"${VERSION}\"" "VALUE \"ProductName\", \"hockey\""
    "VALUE \"LegalCopyright\", \"Copyright"
    "VALUE \"FileDescription\", L\"hockey - avalia\\347\\343o de jogadores de hockey\"")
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
# SOURCE_DATE_EPOCH, set, is the time the zip takes, whenever it is packed.
set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
make_zip(${BUILD} ${WORK}/stamped)
file(SHA256 ${WORK}/stamped/${top}.zip stamped)
if(NOT first STREQUAL stamped)
  message(FATAL_ERROR "packed with SOURCE_DATE_EPOCH=${commit_time}, the "
    "commit's time, the zip differs from the one packed without it")
endif()
message(STATUS "${zip}: ${listing}, ${size} bytes of hockey.exe stamped "
  "${stamp}, reproducible")
