# What the program installs beside itself, and the Debian package made of it
# (`cmake --workflow --preset deb`: a release build in build-deb/ that links
# the program dynamically, then `cpack -G DEB` there).

find_program(HOCKEY_GZIP gzip REQUIRED)
find_program(HOCKEY_GIT git)

# The manual page and the changelog, compressed as Debian wants them (man
# reads them so everywhere). -n leaves the name and time out of the header:
# the same text always gives the same bytes.
set(hockey_compressed)
foreach(source man/hockey.1 packaging/debian/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${source}
            ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name}
    COMMAND ${HOCKEY_GZIP} -9nf ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name}
    DEPENDS ${source} VERBATIM)
  list(APPEND hockey_compressed ${output})
endforeach()
# Built with the program, so that `cmake --install` finds them after a build
# of the target hockey alone.
add_custom_target(hockey_compressed DEPENDS ${hockey_compressed})
add_dependencies(hockey hockey_compressed)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/compressed/hockey.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/compressed/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A stripped install (`cmake --install --strip`, and the package) also drops
# the compiler's note: as dh_strip does, so lintian finds nothing unneeded.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
      --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/hockey\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")

set(HOCKEY_MAINTAINER "The hockey authors <hockey@hockey.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hockey)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "evaluate hockey players and report the best")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
An interactive text-mode dialogue, in Portuguese, that takes in the data of
one hockey player after another: the name, age, height and weight, the goals
and games of the last championship, the penalty minutes and a confederation
factor. Each player gets a score; when the operator stops, or 24 players are
in, the best player or players are reported.

On a terminal the program reads and writes the locale's character set; on
pipes, code page 850 or the set that --encoding names.]])
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HOCKEY_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from what the binary links, by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/staged.cmake)
# Time stamps from the commit, and a word when the build is no release
# build or links the program statically: read when cpack runs
# (packaging/debian/cpack.cmake).
set(CPACK_HOCKEY_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(CPACK_HOCKEY_GIT ${HOCKEY_GIT})
set(CPACK_HOCKEY_BUILD_TYPE ${CMAKE_BUILD_TYPE})
set(CPACK_HOCKEY_STATIC ${hockey_linked_static})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/cpack.cmake)
include(CPack)
