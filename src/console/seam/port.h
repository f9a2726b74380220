// The byte streams under the console and what the terminal behind them can
// do. The standard port is the process's own descriptors; tests and fuzzers
// plug in memory.
#pragma once

#include <cstddef>

struct Port {
  // Reads at most `size` bytes; returns how many, 0 once input has ended.
  std::size_t (*read)(char *buffer, std::size_t size);
  // Writes all `size` bytes; a port that cannot write ends the run itself.
  void (*write)(const char *bytes, std::size_t size);
  bool utf8_input;  // input is typed at a terminal, in UTF-8
  bool utf8_output; // output goes to a terminal, in UTF-8
  bool controls;    // that terminal takes control sequences
};

// Starts the console on `port`, with empty buffers.
void console_open(const Port &port);

// Writes out the pending output.
void flush_output();

// How many bytes of input the readers have taken so far, for checks that
// follow the input alongside them.
std::size_t input_taken();
