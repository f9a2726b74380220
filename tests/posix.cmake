# What the POSIX build adds to its tests, included by tests/CMakeLists.txt:
# the harness's settings, the launcher that measures memory, the installed
# tree, and the long checks of the reader and of the score.
target_include_directories(hockey_tests PRIVATE harness)
# The emulator that runs a program built for another processor, its words
# joined by '|'.
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "|" hockey_emulator)
target_compile_definitions(hockey_tests PRIVATE
  HOCKEY_BINARY="$<TARGET_FILE:hockey>" PEAK_BINARY="$<TARGET_FILE:peak>"
  HOCKEY_EMULATOR="${hockey_emulator}"
  HOCKEY_VERSION="${PROJECT_VERSION}")
if(hockey_sanitized)
  target_compile_definitions(hockey_tests PRIVATE HOCKEY_SANITIZED=1)
endif()
add_dependencies(hockey_tests hockey peak)
gtest_discover_tests(hockey_tests DISCOVERY_TIMEOUT 60)

# The launcher that measures a run's own peak memory; linked like the
# program, so that valgrind can follow it where the program is dynamic.
add_executable(peak harness/peak.c)
target_link_libraries(peak PRIVATE hockey_compile_flags)
if(hockey_linked_static)
  target_link_options(peak PRIVATE -static)
endif()

# The installed tree, and a manual page that man renders without a warning.
add_test(NAME Install.ProgramAndManualPage
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh
                 ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/installed
                 ${CMAKE_CROSSCOMPILING_EMULATOR})

# Every binary32 value read back through the real reader: a stride of them
# in every run; all of them under the labels "long" and "exhaustive", which
# the everyday test command leaves out. The check takes every processor this
# process may run on, so CTest runs it alone.
cmake_host_system_information(RESULT hockey_cores QUERY NUMBER_OF_LOGICAL_CORES)
add_executable(exhaustive_floats exhaustive_floats.cpp)
target_link_libraries(exhaustive_floats PRIVATE hockey_memory_console hockey_compile_flags)
add_test(NAME ExhaustiveFloats.Stride COMMAND exhaustive_floats 4093)
add_test(NAME ExhaustiveFloats.All COMMAND exhaustive_floats 1)
set_tests_properties(ExhaustiveFloats.All PROPERTIES
  LABELS "long;exhaustive" PROCESSORS ${hockey_cores} TIMEOUT 5400)
add_custom_target(exhaustive COMMAND exhaustive_floats 1 USES_TERMINAL)

# The software score against x87 hardware, bit for bit: a stride of it in
# every run; all of it under the labels "long" and "sweep", which the
# everyday test command leaves out. The sweep takes every processor this
# process may run on, so CTest runs it alone. Both are skipped (77) where
# long double is not x87's.
add_executable(score_sweep score_sweep.cpp)
target_compile_options(score_sweep PRIVATE ${hockey_exact_arithmetic})
target_link_libraries(score_sweep PRIVATE hockey_evaluation hockey_compile_flags)
# The score in long double, which the microbenchmark times too, is written
# once beside the benchmarks.
target_include_directories(score_sweep PRIVATE ${PROJECT_SOURCE_DIR}/bench)
add_test(NAME ScoreSweep.Stride COMMAND score_sweep 1009)
add_test(NAME ScoreSweep.All COMMAND score_sweep 1)
set_tests_properties(ScoreSweep.Stride ScoreSweep.All PROPERTIES
  SKIP_RETURN_CODE 77)
set_tests_properties(ScoreSweep.All PROPERTIES
  LABELS "long;sweep" PROCESSORS ${hockey_cores} TIMEOUT 5400)
add_custom_target(sweep COMMAND score_sweep 1 USES_TERMINAL)
