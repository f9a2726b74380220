# The POSIX port: the process's descriptors, its terminal and its signals,
# and single-byte character sets by the C library's iconv.
target_sources(hockey_console PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/descriptors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/iconv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/streams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp
)
