// The real program on a pseudo-terminal, typed at like a person would.
#pragma once

#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

struct PtySession {
  int master = -1;
  pid_t pid = -1;
  std::string seen; // everything the terminal has shown so far
  termios found{};  // the terminal's settings before the program started
  termios at_end{}; // its settings once the program had ended
};

// A plain cooked terminal, as a shell leaves it, without IUTF8.
termios cooked();

// Starts the program on a new pseudo-terminal with `environment`.
PtySession start_on_pty(const std::vector<std::string> &environment);

// Reads what the terminal shows until `text` has appeared after position
// `from` of `seen`; false if the program ends or goes quiet first.
bool read_until(PtySession &session, const std::string &text,
                std::size_t from = 0);

// Types `keys` at the terminal.
void type(PtySession &session, const std::string &keys);

// Reads until the program ends, records the terminal's settings as it left
// them and closes the terminal; returns the exit status, or 128 + signal.
int finish(PtySession &session);

// Whether the terminal's input flags have IUTF8 set now; a terminal whose
// flags cannot be read fails the test.
bool has_iutf8(const PtySession &session);

// Whether the program left the terminal's settings as it found them.
bool left_as_found(const PtySession &session);

// Whether two settings have the same flags, control characters and speeds.
bool same_settings(const termios &a, const termios &b);
// How to start the program on a pseudo-terminal, beyond its environment.
struct PtyStart {
  std::vector<std::string> environment;
  std::vector<std::string> arguments; // after the program's name
  unsigned short columns = 0;         // the terminal's width; 0 sets none
  int output_fd = -1; // where standard output goes instead, if not -1
  bool iutf8 = false; // the terminal has IUTF8 set from the start
};

// Starts the program on a new pseudo-terminal as `start` says, the terminal
// set up as start_on_pty sets it up.
PtySession start_on_pty_with(const PtyStart &start);
