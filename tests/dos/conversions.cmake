# The DOS runtime's conversions compiled for the host and checked against
# its C library, included by tests/CMakeLists.txt on POSIX: the runtime's
# own tests, and the reader's tests and every binary32 once more on a copy
# of the console that calls them.
set(hockey_tests_dir ${CMAKE_CURRENT_LIST_DIR}/..)
set(hockey_dos_runtime ${PROJECT_SOURCE_DIR}/src/dos)
add_executable(dos_runtime_tests ${hockey_tests_dir}/dos_runtime_test.cpp
  ${hockey_dos_runtime}/big.cpp ${hockey_dos_runtime}/decimal.cpp
  ${hockey_dos_runtime}/fixed.cpp)
target_include_directories(dos_runtime_tests PRIVATE ${hockey_dos_runtime}
  ${hockey_tests_dir}/expected)
target_link_libraries(dos_runtime_tests PRIVATE hockey_bits GTest::gtest_main
  hockey_compile_flags)
gtest_discover_tests(dos_runtime_tests DISCOVERY_TIMEOUT 60)

# The reader tests once more on the console whose strtof and snprintf calls
# are renamed to the DOS runtime's conversions (conversions.cpp), their
# expectations still the C library's results.
set(hockey_on_dos_libraries)
foreach(library hockey_memory_console hockey_console)
  set(renamed ${CMAKE_CURRENT_BINARY_DIR}/lib${library}_on_dos.a)
  add_custom_command(OUTPUT ${renamed}
    COMMAND ${CMAKE_OBJCOPY} --redefine-sym strtof=dos_strtof
            --redefine-sym snprintf=dos_snprintf $<TARGET_FILE:${library}> ${renamed}
    DEPENDS ${library} VERBATIM)
  list(APPEND hockey_on_dos_libraries ${renamed})
endforeach()
add_custom_target(hockey_console_on_dos DEPENDS ${hockey_on_dos_libraries})
add_executable(dos_reader_tests ${hockey_tests_dir}/console_read_test.cpp
  ${hockey_tests_dir}/real_sample_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conversions.cpp ${hockey_dos_runtime}/big.cpp
  ${hockey_dos_runtime}/decimal.cpp ${hockey_dos_runtime}/fixed.cpp)
add_dependencies(dos_reader_tests hockey_console_on_dos)
target_include_directories(dos_reader_tests PRIVATE ${hockey_dos_runtime}
  ${hockey_tests_dir}/expected
  $<TARGET_PROPERTY:hockey_memory_console,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:hockey_console_seam,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:hockey_console,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(dos_reader_tests PRIVATE ${hockey_on_dos_libraries}
  hockey_bits GTest::gtest_main hockey_compile_flags)
gtest_discover_tests(dos_reader_tests DISCOVERY_TIMEOUT 60
  TEST_PREFIX DosConversions.)
# Every binary32 read back through that console: a stride in every run, all
# of them under the label "long" alone.
add_executable(dos_exhaustive_floats ${hockey_tests_dir}/exhaustive_floats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conversions.cpp
  ${hockey_dos_runtime}/big.cpp ${hockey_dos_runtime}/decimal.cpp
  ${hockey_dos_runtime}/fixed.cpp)
add_dependencies(dos_exhaustive_floats hockey_console_on_dos)
target_include_directories(dos_exhaustive_floats PRIVATE ${hockey_dos_runtime}
  $<TARGET_PROPERTY:hockey_memory_console,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:hockey_console_seam,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:hockey_console,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(dos_exhaustive_floats PRIVATE ${hockey_on_dos_libraries}
  hockey_bits hockey_compile_flags)
add_test(NAME DosConversions.ExhaustiveFloats.Stride
         COMMAND dos_exhaustive_floats 4093)
add_test(NAME DosConversions.ExhaustiveFloats.All COMMAND dos_exhaustive_floats 1)
set_tests_properties(DosConversions.ExhaustiveFloats.All PROPERTIES
  LABELS long PROCESSORS ${hockey_cores} TIMEOUT 14400)
