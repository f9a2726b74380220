# Checks that the Windows test program holds every TEST and TEST_P of the
# sources that hockey_tests is built from on Linux, compiled or stood in
# for: none may be compiled away silently. A TEST_P counts by its suite and
# name, whatever its prefix and parameters.
#
#   cmake -DEMULATOR=a|b -DPROGRAM=hockey_tests.exe -DSOURCES=x.cpp|y.cpp
#         -P every_test.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" sources "${SOURCES}")
execute_process(COMMAND ${emulator} ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed")
endif()
string(REPLACE "\r" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(listed "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_]+/)?([A-Za-z0-9_]+)\\.$")
    set(suite ${CMAKE_MATCH_2})
  elseif(line MATCHES "^  ([A-Za-z0-9_]+)")
    list(APPEND listed ${suite}.${CMAKE_MATCH_1})
  endif()
endforeach()
set(count 0)
foreach(source IN LISTS sources)
  file(READ ${source} text)
  string(REGEX MATCHALL "\nTEST(_P)?\\([A-Za-z0-9_]+,[ \n]*[A-Za-z0-9_]+\\)"
    tests "${text}")
  foreach(test IN LISTS tests)
    string(REGEX REPLACE
      "\nTEST(_P)?\\(([A-Za-z0-9_]+),[ \n]*([A-Za-z0-9_]+)\\)"
      "\\2.\\3" test "${test}")
    math(EXPR count "${count} + 1")
    if(NOT test IN_LIST listed)
      message(SEND_ERROR "${test} (${source}) is not in ${PROGRAM}")
    endif()
  endforeach()
endforeach()
message(STATUS "${count} tests in the sources, all in ${PROGRAM}")
