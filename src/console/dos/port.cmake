# The DOS port: DOS's handles and the BIOS's screen, through the DOS calls
# of src/dos/, whose runtime is linked after the console (src/dos/program.cmake).
target_sources(hockey_console PRIVATE ${CMAKE_CURRENT_LIST_DIR}/console.cpp)
# Two buffers of 64 KiB do not fit a .COM program's one segment, which the
# code, the data and the stack share: 4 KiB each.
target_compile_definitions(hockey_console PRIVATE HOCKEY_BUFFER_SIZE=4096)
# The BIOS counts a row's characters in a byte: no screen is wider than 255.
target_compile_definitions(hockey_console PRIVATE HOCKEY_WIDEST_LINE=256)
# Nor for the layout's quick ways, which the BIOS's output would not show.
target_compile_definitions(hockey_console PRIVATE HOCKEY_FAST_LAYOUT=0)
# Nor are there room for UTF-8 at the cost of code page 850 (text.h).
target_compile_definitions(hockey_console PUBLIC HOCKEY_FAST_UTF8=0)
