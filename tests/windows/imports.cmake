# Checks that PROGRAM imports only DLLs that every Windows has, and that it
# converts numbers with mingw-w64's own functions, linked in, rather than
# the Microsoft runtime's.
#
#   cmake -DOBJDUMP=... -DPROGRAM=hockey.exe -P imports.cmake
#
# Allowed: KERNEL32.dll, the system's own; msvcrt.dll, the C runtime that
# Windows itself ships and uses; the api-ms-win-crt-* sets of the Universal
# C Runtime, part of Windows 10 and later, for a toolchain built for it.
# Anything else, the compiler's runtime DLLs above all (libstdc++-6.dll,
# libgcc_s_seh-1.dll, libwinpthread-1.dll), would be missing on the
# operator's machine.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
  OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
if(NOT names)
  message(FATAL_ERROR "no imported DLL found in ${PROGRAM}")
endif()
foreach(name IN LISTS names)
  string(REPLACE "DLL Name: " "" dll "${name}")
  string(TOLOWER "${dll}" lower)
  if(NOT lower MATCHES "^(kernel32|msvcrt|api-ms-win-crt-[a-z0-9-]+)\\.dll$")
    message(SEND_ERROR "${PROGRAM} imports ${dll}")
  endif()
  message(STATUS "imports ${dll}")
endforeach()

# The Microsoft runtime's printf rounds halves away from zero and its
# strtof is not always correctly rounded: none of them may be imported.
string(REGEX MATCHALL "\n[ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z0-9_]+"
  functions "${dump}")
if(NOT functions MATCHES "GetStdHandle")
  message(FATAL_ERROR "no import of GetStdHandle read from ${PROGRAM}")
endif()
foreach(line IN LISTS functions)
  string(REGEX REPLACE ".*[ \t]" "" function "${line}")
  if(function MATCHES "^_*v?s?n?printf(_s|_l)?$|^_*strto[df](_l)?$|^_*atof$")
    message(SEND_ERROR "${PROGRAM} imports the runtime's ${function}")
  endif()
endforeach()
