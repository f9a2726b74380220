// Runs the real program with its standard input and output redirected.
#pragma once

#include "launch.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// How a run ended and what it wrote.
struct Outcome {
  std::string output; // every byte written to standard output, if kept
  std::string error;  // every byte written to standard error, if kept
  int status = -1;    // the exit status, or 128 + the signal that ended it
  long peak_kib = 0;  // the peak resident memory of a run that was measured
};

// Runs the program as `launch` says, on `input` from a file, in a process
// group of its own; its standard output and error are kept, unless `launch`
// sends them elsewhere. Without an environment of its own it has an xterm
// in UTF-8.
Outcome run_redirected(const Launch &launch, std::string_view input);

// Runs the program on `input` from a file, keeping its output.
Outcome run_hockey(std::string_view input,
                   const std::vector<std::string> &environment = {});

// Runs the program on what `feed` writes into a pipe, measuring its peak
// memory. The output goes to `output_fd` if one is given, else it is kept in
// the outcome with standard error.
Outcome run_hockey_fed(const std::function<void(int fd)> &feed,
                       int output_fd = -1);

// Runs the program on descriptor `input_fd` (closed if -1) from where it
// stands, keeping its output and standard error.
Outcome run_hockey_with(int input_fd);

// Runs the program with `arguments` after its name on `input` from a file.
// The output goes to `output_fd` if one is given, else it is kept.
Outcome run_hockey_args(const std::vector<std::string> &arguments,
                        std::string_view input = "",
                        const std::vector<std::string> &environment = {},
                        int output_fd = -1);
