# The Windows package: hockey.exe, stripped and with its version resource,
# the Portuguese LEIAME.TXT and the English README.TXT, two example inputs
# and the licence, in a zip that two builds of one commit make alike.
#
#   cpack -G ZIP   (in the build tree)   makes hockey-VERSION-win64.zip

find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(HOCKEY_GIT git)

# What Explorer shows under Properties > Details; the linker writes no time
# stamp into the program, so that the same sources give the same bytes. A
# release build is stripped as it is linked: strip run afterwards (cpack's
# CPACK_STRIP_FILES) would stamp the program with the time it runs.
configure_file(packaging/windows/version.rc.in version.rc @ONLY)
target_sources(hockey PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
target_link_options(hockey PRIVATE -Wl,--no-insert-timestamp
  $<$<CONFIG:Release,MinSizeRel>:-s>)

# The texts with Windows' line ends, CR LF. LEIAME.TXT and README.TXT start
# with UTF-8's byte order mark, by which every Notepad knows their accents.
# The examples are as their names say: code page 850, and UTF-8 as Notepad
# saves it, without the mark.
set(hockey_windows_texts)
foreach(pair
    "packaging/windows/LEIAME.TXT;LEIAME.TXT;bom"
    "packaging/windows/README.TXT;README.TXT;bom"
    "LICENSE;LICENSE.TXT;"
    "packaging/windows/exemplo.txt;exemplo.txt;"
    "packaging/windows/exemplo-utf8.txt;exemplo-utf8.txt;")
  list(GET pair 0 source)
  list(GET pair 1 name)
  list(GET pair 2 mark)
  file(READ ${source} text)
  if(mark)
    string(ASCII 239 187 191 bom) # EF BB BF
    string(PREPEND text "${bom}")
  endif()
  file(CONFIGURE OUTPUT windows/${name} CONTENT "${text}" @ONLY
    NEWLINE_STYLE CRLF)
  list(APPEND hockey_windows_texts ${CMAKE_CURRENT_BINARY_DIR}/windows/${name})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endforeach()

install(TARGETS hockey RUNTIME DESTINATION .)
install(FILES ${hockey_windows_texts} DESTINATION .)

set(CPACK_PACKAGE_NAME hockey)
set(CPACK_PACKAGE_VENDOR "The hockey authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Evaluates hockey players")
set(CPACK_PACKAGE_FILE_NAME hockey-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
# The zip made again with one time, SOURCE_DATE_EPOCH or the commit's, so
# that two builds of one commit give the same bytes.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/rezip.cmake)
set(CPACK_HOCKEY_PYTHON ${Python3_EXECUTABLE})
set(CPACK_HOCKEY_GIT ${HOCKEY_GIT})
set(CPACK_HOCKEY_SOURCE_DIR ${CMAKE_SOURCE_DIR})
include(CPack)
