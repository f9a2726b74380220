# The Windows port: the process's standard handles, a console in UTF-16.
target_sources(hockey_console PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/streams.cpp
)
