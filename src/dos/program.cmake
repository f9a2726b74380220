# HOCKEY.COM: the program linked with the DOS runtime by the project's
# linker script into a flat binary, and its link map, from which CI checks
# the size; the zip; and the DOS tests' own programs. Included by the
# top-level CMakeLists.txt under cmake/dos.cmake.
set(hockey_dos_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(hockey_dos_runtime STATIC
  ${hockey_dos_dir}/big.cpp
  ${hockey_dos_dir}/decimal.cpp
  ${hockey_dos_dir}/divide.cpp
  ${hockey_dos_dir}/dos.cpp
  ${hockey_dos_dir}/fixed.cpp
  ${hockey_dos_dir}/libc.cpp
  ${hockey_dos_dir}/start.cpp
)
# dos.h is the DOS port's way to DOS and the BIOS too.
target_include_directories(hockey_dos_runtime PUBLIC ${hockey_dos_dir})
target_link_libraries(hockey_dos_runtime PRIVATE hockey_bits hockey_compile_flags)

set(hockey_dos_script ${hockey_dos_dir}/hockey.ld)
# After the console in the link: the runtime gives what the console calls.
target_link_libraries(hockey_console PUBLIC hockey_dos_runtime)
target_link_options(hockey PRIVATE -T ${hockey_dos_script}
  -Wl,-Map=${CMAKE_BINARY_DIR}/HOCKEY.MAP -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--build-id=none)
set_target_properties(hockey PROPERTIES OUTPUT_NAME hockey.elf
  LINK_DEPENDS ${hockey_dos_script})
target_compile_options(hockey_console PRIVATE -ffunction-sections -fdata-sections)
target_compile_options(hockey_evaluation PRIVATE -ffunction-sections -fdata-sections)
target_compile_options(hockey_dos_runtime PRIVATE -ffunction-sections -fdata-sections)
target_compile_options(hockey PRIVATE -ffunction-sections -fdata-sections)
add_custom_command(TARGET hockey POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:hockey>
          ${CMAKE_BINARY_DIR}/HOCKEY.COM
  BYPRODUCTS ${CMAKE_BINARY_DIR}/HOCKEY.COM
  VERBATIM)

include(packaging/dos/package.cmake)

# The DOS tests' own programs, linked with the runtime as HOCKEY.COM is:
# SCREEN.COM (tests/dos/screen.cpp), their look at the screen, and
# MACHINE.COM (tests/dos/machine.cpp), what they do inside QEMU's machine.
# Built by `cmake --build build-dos --target dos_test_programs` for .ci/dos.
add_custom_target(dos_test_programs)
function(hockey_dos_test_program name source)
  add_executable(${name}_elf EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/${source})
  target_link_libraries(${name}_elf PRIVATE hockey_dos_runtime hockey_compile_flags)
  target_link_options(${name}_elf PRIVATE -T ${hockey_dos_script}
    -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--build-id=none)
  set_target_properties(${name}_elf PROPERTIES OUTPUT_NAME ${name}.elf
    LINK_DEPENDS ${hockey_dos_script})
  string(TOUPPER ${name} file)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}.COM
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}_elf>
            ${CMAKE_BINARY_DIR}/${file}.COM
    DEPENDS ${name}_elf VERBATIM)
  add_custom_target(${name}_com DEPENDS ${CMAKE_BINARY_DIR}/${file}.COM)
  add_dependencies(dos_test_programs ${name}_com)
endfunction()
hockey_dos_test_program(screen tests/dos/screen.cpp)
hockey_dos_test_program(machine tests/dos/machine.cpp)
