# The test files that run the real program (tests/run_binary.h) and that the
# wine tests also run against hockey.exe: the same cases, the same bytes.
set(hockey_wine_test_files
  dialogue_test.cpp
  hostile_input_test.cpp
  options_test.cpp
  redirected_test.cpp
  report_test.cpp
)
