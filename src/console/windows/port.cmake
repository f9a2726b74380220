# The Windows port: the process's standard handles, a console in UTF-16.
foreach(file console streams)
  target_sources(hockey_console PRIVATE ${CMAKE_CURRENT_LIST_DIR}/${file}.cpp)
endforeach()
