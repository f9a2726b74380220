// The real program on a pseudo-terminal, typed at like a person would.
#pragma once

#include "wait.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>
#include <termios.h>
#include <utility>
#include <vector>

struct PtySession {
  int master = -1;
  pid_t pid = -1;   // the program until finish() has waited for it, then -1
  std::string seen; // everything the terminal has shown so far
  termios found{};  // the terminal's settings before the program started
  termios at_end{}; // its settings once the program had ended
  PtySession() = default;
  PtySession(PtySession &&other) noexcept;
  PtySession &operator=(PtySession &&other) noexcept;
  // A program that a failed check left running is killed, and the
  // terminal closed.
  ~PtySession();
};

// A plain cooked terminal, as a shell leaves it, without IUTF8.
termios cooked();

// Starts the program on a new pseudo-terminal with `environment`.
PtySession start_on_pty(const std::vector<std::string> &environment);

// How to start the program on a pseudo-terminal, beyond its environment.
struct PtyStart {
  std::vector<std::string> environment;
  // A command that the program runs behind, which ends by running the
  // command after it (strace, a shell).
  std::vector<std::string> prefix;
  std::vector<std::string> arguments; // after the program's name
  unsigned short columns = 0;         // the terminal's width; 0 sets none
  int input_fd = -1;  // where standard input comes from instead, if not -1
  int output_fd = -1; // where standard output goes instead, if not -1
  bool iutf8 = false; // the terminal has IUTF8 set from the start
  // Control characters set before the start, as stty sets them: each an
  // index of c_cc (VERASE, VWERASE...) and its key.
  std::vector<std::pair<int, cc_t>> keys;
};

// Starts the program on a new pseudo-terminal as `start` says, the terminal
// set up as start_on_pty sets it up.
PtySession start_on_pty_with(const PtyStart &start);

// Starts the program as `start` says with its output in `file`, its input
// alone at the terminal, and waits until it reads the keyboard: it shows
// nothing there to wait for. A program that never reads fails the test.
PtySession start_reading(PtyStart start, int file);

// Reads what the terminal shows until `text` has appeared after position
// `from` of `seen`. It fails once the program has ended, or has waited for
// input with nothing new shown for idle_ms, or after wait_ms; the failure
// holds the text and the screen.
testing::AssertionResult
read_until(PtySession &session, const std::string &text, std::size_t from = 0);

// Types `keys` at the terminal.
void type(PtySession &session, const std::string &keys);

// Reads until the program ends, records the terminal's settings as it left
// them and closes the terminal; returns the exit status, or 128 + signal. A
// program that waits for input instead, or does not end within wait_ms, is
// killed, and the test fails with the screen.
int finish(PtySession &session);

// Whether the terminal's input flags have IUTF8 set now; a terminal whose
// flags cannot be read fails the test.
bool has_iutf8(const PtySession &session);

// `found` as the program sets it to edit the line itself: ICANON and ECHO
// off, a key at a time (VMIN 1, VTIME 0).
termios edited_by_the_program(termios found);

// Whether the terminal is set for the program's own line editing now; a
// terminal whose settings cannot be read fails the test.
bool edits_the_line(const PtySession &session);

// Whether the program left the terminal's settings as it found them.
bool left_as_found(const PtySession &session);

// Whether two settings have the same flags, control characters and speeds.
bool same_settings(const termios &a, const termios &b);

// What the terminal shows now, as a failure shows it.
std::string screen_now(const PtySession &session);

// The pieces of the waits above, for the job harness, whose shell keeps
// the terminal open after the program has ended.

// What one read of the terminal came to.
enum class Turn {
  shown,  // something more was shown
  ended,  // the program has closed the terminal, or was ended
  idle,   // the program waits for input, nothing new shown for idle_ms
  over,   // nothing came before the wait's end
  report, // `reports` can be read
};

// Reads the next piece of what the terminal shows into `seen`, within
// `wait`; `reports`, unless -1, is a descriptor whose readiness ends the
// read as well.
Turn read_some(PtySession &session, Wait &wait, int reports = -1);

// Why a wait on the terminal that ended in `turn` came to nothing: the
// program ended (with its status), it waits for input, or the wait's time
// is over.
std::string why_nothing_came(Turn turn, const PtySession &session,
                             const Wait &wait);

// The failure of a wait for `awaited` (text, or what the test awaits in
// words, such as "the end of the program"), which came to nothing
// because of `why`, with the screen.
testing::AssertionResult not_shown(const PtySession &session,
                                   const std::string &awaited,
                                   const std::string &why);
