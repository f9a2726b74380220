// A console on memory: input from a string, output into a string.
#pragma once

#include "core.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the console on memory pretends to be connected to: by default
// redirected streams in code page 850, with no terminal.
struct MemoryTerminal {
  bool utf8_input = false;   // the input is UTF-8
  bool utf8_output = false;  // the output is UTF-8
  bool controls = false;     // the output takes control sequences
  int width = 0;             // the output is a terminal this wide
  bool echo = false;         // the input is typed at it, echoed when read
  bool wraps_marked = false; // the layout's line breaks are written "\r\n"
  // Each read hands over a line at most, as a terminal's line discipline
  // does, which echoes it then.
  bool line_reads = false;
  // A single-byte set for the streams that are not UTF-8.
  const SingleByte *table = nullptr;
};

// Opens the console on `input`, handed out `chunk` bytes per read so that
// every boundary between reads can be tried.
void open_memory(std::string_view input, std::size_t chunk = 1 << 20,
                 MemoryTerminal terminal = {});

// Everything written since open_memory, flushed.
const std::string &memory_output();

// How much output had gone out at each read of the input.
const std::vector<std::size_t> &output_at_reads();

// How many writes of output the console made.
int memory_writes();
