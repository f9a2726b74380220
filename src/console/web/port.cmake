# The web port: the console as a terminal on a page.
target_sources(hockey_console PRIVATE ${CMAKE_CURRENT_LIST_DIR}/console.cpp)
