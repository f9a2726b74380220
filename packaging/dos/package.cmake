# The DOS package: HOCKEY.COM, LEIAME.TXT (how to use it, in Portuguese),
# EXEMPLO.TXT (answers to give it from a file) and LICENSE.TXT, 8.3 names
# at the zip's top, every text in code page 850 with CR LF line ends.
#
#   cpack -G ZIP   (in the build tree)   makes hockey-VERSION-dos.zip
file(READ ${PROJECT_SOURCE_DIR}/LICENSE hockey_licence)
string(REPLACE "\n" "\r\n" hockey_licence "${hockey_licence}")
file(WRITE ${CMAKE_BINARY_DIR}/LICENSE.TXT "${hockey_licence}")

install(FILES ${CMAKE_BINARY_DIR}/HOCKEY.COM ${CMAKE_BINARY_DIR}/LICENSE.TXT
  ${PROJECT_SOURCE_DIR}/packaging/dos/LEIAME.TXT
  ${PROJECT_SOURCE_DIR}/packaging/dos/EXEMPLO.TXT
  DESTINATION .)

set(CPACK_PACKAGE_NAME hockey)
set(CPACK_PACKAGE_VENDOR hockey)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Evaluates hockey players")
set(CPACK_PACKAGE_FILE_NAME hockey-${PROJECT_VERSION}-dos)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_GENERATOR ZIP)
# The zip made again with one time, SOURCE_DATE_EPOCH or the commit's, so
# that two builds of one commit give the same bytes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(HOCKEY_GIT git)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/rezip.cmake)
set(CPACK_HOCKEY_PYTHON ${Python3_EXECUTABLE})
set(CPACK_HOCKEY_GIT ${HOCKEY_GIT})
set(CPACK_HOCKEY_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(CPack)
