// The one way a test starts the real program: what to run and with which
// descriptors, the start itself (fork, redirect, exec), the decoding of how
// it ended, and the guards against a run that hangs or writes forever.
#pragma once

#include "wait.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The most output a run may write in a test: a few times the largest that
// any test expects (2.6 MB, a storm of refusals). A run that writes more is
// taken to write forever; it is ended and the test fails.
constexpr std::size_t output_cap = 8 << 20;

// A descriptor of the program that is closed rather than inherited.
constexpr int closed_fd = -2;

// How the program is started. A descriptor of -1 is inherited as it is.
struct Launch {
  // A command that the program runs behind, which ends by running the
  // command after it (strace, a launcher).
  std::vector<std::string> prefix;
  std::vector<std::string> arguments;   // after the program's name
  std::vector<std::string> environment; // the whole environment
  int in = -1, out = -1, err = -1;      // its descriptors 0, 1 and 2
  // A pseudo-terminal's slave side: the program's controlling terminal and
  // its descriptors 0, 1 and 2, before `in`, `out` and `err` are applied.
  int terminal = -1;
  bool own_group = false;  // in a process group of its own
  bool foreground = false; // its group made its terminal's foreground
  // A file for the peak resident memory, measured by the launcher; left
  // unmeasured under an emulator, whose memory it would be.
  std::string peak_report;
};

// The environment of a run that names none: an xterm in UTF-8.
const std::vector<std::string> plain_environment = {"TERM=xterm",
                                                    "LANG=C.UTF-8"};

// Starts the program as `launch` says; its pid, or -1 with a failure.
pid_t start(const Launch &launch);

// A status from waitpid as a test states it: the exit status, or 128 + the
// signal that ended the process.
int exit_code(int wait_status);

// Whether `pid` has ended, left to be waited for; its exit code, or 128 +
// the signal that ended it, in `code`.
bool has_ended(pid_t pid, int *code = nullptr);

// Waits for `pid` to end, as long as it reads or writes; once it has done
// neither for wait_ms it is killed and the test fails. Its exit code, or -1
// (with a failure) if it never started or cannot be waited for.
int wait_exit(pid_t pid);

// The command that starts the program: its path, behind the emulator that
// runs it where it was built for another processor.
std::vector<std::string> program_command();

// Whether the program runs under an emulator, so that a measure of its
// memory would be the emulator's.
bool emulated();

// Writes all of `bytes` to `fd`; false if the reader has gone.
bool write_all(int fd, std::string_view bytes);

// Everything the file `fd` holds, from its start; for a pipe, all that it
// holds until its writers are gone.
std::string file_contents(int fd);

// The directory for temporary files: $TMPDIR, or /tmp.
std::string temporary_directory();
