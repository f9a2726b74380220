# The POSIX port: the process's descriptors, its terminal and its signals,
# the line editor, and single-byte character sets by the C library's iconv.
foreach(file console descriptors editor iconv streams terminal)
  target_sources(hockey_console PRIVATE ${CMAKE_CURRENT_LIST_DIR}/${file}.cpp)
endforeach()
