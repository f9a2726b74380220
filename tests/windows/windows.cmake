# The tests of the Windows build, run under wine through the cross-compiling
# emulator: the portable test files that tests/CMakeLists.txt lists for
# every platform, the checks of hockey.exe's imports and of the zip, and the
# launcher that the wine console tests run. Included by tests/CMakeLists.txt.

# iconv is no part of Windows: the code page test gets the system's tables.
target_include_directories(hockey_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/include)
gtest_discover_tests(hockey_tests DISCOVERY_TIMEOUT 120)

# hockey.exe needs no DLL beyond those every Windows has.
add_test(NAME Windows.ImportsOnlySystemDlls
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
          -DPROGRAM=$<TARGET_FILE:hockey>
          -P ${CMAKE_CURRENT_LIST_DIR}/imports.cmake)

# The zip as Windows users get it, the same from every build.
add_test(NAME Windows.PackageIsFinishedAndReproducible
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/package
          -DVERSION=${PROJECT_VERSION} -DSOURCE=${PROJECT_SOURCE_DIR}
          -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE} -DGENERATOR=${CMAKE_GENERATOR}
          -DWINDRES=${CMAKE_RC_COMPILER}
          "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
          -P ${CMAKE_CURRENT_LIST_DIR}/package.cmake)

# The launcher that the wine console tests use to type keys ahead of a run
# and to see the console modes that it leaves behind.
add_executable(console_run ${CMAKE_CURRENT_LIST_DIR}/console_run.cpp)
target_link_libraries(console_run PRIVATE hockey_compile_flags)
add_dependencies(hockey_tests hockey console_run)
