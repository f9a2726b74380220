// Runs the real program with its standard input and output redirected.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct Outcome {
  std::string output; // every byte written to standard output
  int status = -1;    // the exit status, or 128 + the signal that ended it
  long peak_kib = 0;  // the peak resident memory of a run that was measured
};

// The most output a run may write in a test: a few times the largest that
// any test expects (2.6 MB, a storm of refusals). A run that writes more is
// taken to write forever; it is ended and the test fails.
constexpr std::size_t output_cap = 8 << 20;

// The command that starts the program: its path, behind the emulator that
// runs it where it was built for another processor.
std::vector<std::string> program_command();

// Runs `command` in place of this process, with `environment`; a command
// that cannot be run ends the process with status 127. For a child after
// fork.
[[noreturn]] void exec_program(std::vector<std::string> command,
                               std::vector<std::string> environment);

// Whether the program runs under an emulator, so that a measure of its
// memory would be the emulator's.
bool emulated();

// Runs the program on `input` from a file, keeping its output.
Outcome run_hockey(std::string_view input,
                   const std::vector<std::string> &environment = {});

// Runs the program on what `feed` writes into a pipe, measuring its peak
// memory. The output goes to `output_fd` if one is given, else it is kept in
// the outcome.
Outcome run_hockey_fed(const std::function<void(int fd)> &feed,
                       int output_fd = -1);

// Runs the program on descriptor `input_fd` (closed if -1), with the output
// kept in the outcome.
Outcome run_hockey_with(int input_fd);

// Writes all of `bytes` to `fd`; false if the reader has gone.
bool write_all(int fd, std::string_view bytes);

// The directory for temporary files: $TMPDIR, or /tmp.
std::string temporary_directory();
// The outcome of a run with arguments, standard error kept as well.
struct Invoked {
  std::string output; // every byte written to standard output
  std::string error;  // every byte written to standard error
  int status = -1;    // the exit status, or 128 + the signal that ended it
};

// Runs the program with `arguments` after its name on `input` from a file.
// The output goes to `output_fd` if one is given, else it is kept.
Invoked run_hockey_args(const std::vector<std::string> &arguments,
                        std::string_view input = "",
                        const std::vector<std::string> &environment = {},
                        int output_fd = -1);
