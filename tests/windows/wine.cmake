# The wine tests, built for Linux: the test files that run the real program,
# and the console sessions, run against hockey.exe of a Windows build tree
# (HOCKEY_WINDOWS_BUILD) under wine. The tests start the program through a
# script that runs it under wine, so their expected bytes are the very ones
# the Linux program is held to.
#
#   cmake -S . -B build-wine -G Ninja -DHOCKEY_WINDOWS_BUILD=$PWD/build-windows
#   cmake --build build-wine --target hockey_wine_tests
#   ctest --test-dir build-wine -L wine
# The test files that run the real program (tests/harness/redirected_run.h)
# and that the wine tests also run against hockey.exe: the same cases, the
# same bytes.
set(hockey_wine_test_files
  dialogue_test.cpp
  hostile_input_test.cpp
  options_test.cpp
  read_error_test.cpp
  redirected_test.cpp
  report_test.cpp
)

set(windows_program ${HOCKEY_WINDOWS_BUILD}/hockey.exe)
set(console_run ${HOCKEY_WINDOWS_BUILD}/tests/console_run.exe)
set(wine_prefix ${CMAKE_CURRENT_BINARY_DIR}/wine)
set(wine_run ${PROJECT_SOURCE_DIR}/cmake/wine-run)
# The program as the tests start it; with HOCKEY_CONSOLE_RUN set, under the
# launcher that types keys ahead of it and reports the console modes it
# leaves behind (tests/windows/console_run.cpp).
set(wine_hockey ${CMAKE_CURRENT_BINARY_DIR}/wine-hockey)
file(CONFIGURE OUTPUT ${wine_hockey} @ONLY CONTENT [[
#!/bin/sh
if [ -n "$HOCKEY_CONSOLE_RUN" ]; then
  exec "@wine_run@" "@wine_prefix@" "@console_run@" "@windows_program@" "$@"
fi
exec "@wine_run@" "@wine_prefix@" "@windows_program@" "$@"
]])
file(CHMOD ${wine_hockey} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

add_executable(hockey_wine_tests
  ${hockey_wine_test_files}
  harness/launch.cpp
  harness/locales.cpp
  harness/pty_session.cpp
  harness/redirected_run.cpp
  harness/screen.cpp
  harness/wait.cpp
  windows/wine_console_test.cpp
)
target_link_libraries(hockey_wine_tests PRIVATE
  hockey_console_seam GTest::gtest_main hockey_compile_flags)
target_include_directories(hockey_wine_tests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/expected ${CMAKE_CURRENT_SOURCE_DIR}/harness)
# HOCKEY_WINE: the few expectations that differ on Windows, such as the
# system's reason for a failed write.
target_compile_definitions(hockey_wine_tests PRIVATE
  HOCKEY_BINARY="${wine_hockey}" PEAK_BINARY="$<TARGET_FILE:peak>"
  HOCKEY_EMULATOR="" HOCKEY_VERSION="${PROJECT_VERSION}" HOCKEY_WINE=1)
add_dependencies(hockey_wine_tests peak)
# Named Wine.<test>: the Linux program's tests of the same name may stand
# in the same tree.
gtest_discover_tests(hockey_wine_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX Wine.
  PROPERTIES LABELS wine FIXTURES_REQUIRED wine)

# wine's server and system processes, up before the first test and apart
# from every test's streams (see cmake/wine-run).
add_test(NAME Wine.Start COMMAND ${wine_run} ${wine_prefix} cmd /c exit)
set_tests_properties(Wine.Start PROPERTIES LABELS wine FIXTURES_SETUP wine)
