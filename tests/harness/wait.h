// How a test waits for the program: for how long at most, how it tells that
// the program can show no more (ended, or asleep on its input), and how a
// wait that failed shows what it awaited and what it saw.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>

// How long a wait for one thing the program is to do (show a prompt, stop,
// end) lasts at most; a redirected run is waited for as long as it reads or
// writes, and ends once it has done neither for this long. The slowest
// passing waits seen took 2 s under wine and 0.9 s under valgrind, twelve
// copies of the terminal tests at once, and 0.2 s under qemu with the four
// slow builds' suites at once; a redirected run at its slowest (a gigabyte
// read under qemu) never went half a second without reading or writing.
// This is five times the slowest.
constexpr int wait_ms = 10000;

// How long the program must sit asleep on its input, with nothing new
// shown, before a wait for text gives up: what it was given to read has
// long reached it then, and what it wrote has reached the terminal. No
// passing wait has seen the program so asleep for even 50 ms, on any of
// the platforms and loads above.
constexpr int idle_ms = 1000;

// One wait for the program `pid`: its deadline, and how long the program has
// been asleep on its input meanwhile.
class Wait {
public:
  explicit Wait(pid_t pid);
  // How long the next poll may sleep: to the deadline, in steps short
  // enough to look at the program between them.
  int poll_ms() const;
  // Whether the deadline has passed.
  bool over() const;
  // Something new was shown: the program is not idle.
  void shown();
  // Whether the program has slept reading descriptor 0, nothing new shown,
  // for idle_ms; false for a program that cannot be looked at.
  bool idle();
  // How long the wait has lasted, as a failure tells it ("1.2 s").
  std::string lasted() const;

private:
  using Clock = std::chrono::steady_clock;
  pid_t pid_;
  Clock::time_point start_, deadline_, idle_since_;
  bool idle_seen_ = false;
};

// Whether a run goes on: whether the process `pid`, or one it started, has
// read or written within the last wait_ms.
class Progress {
public:
  explicit Progress(pid_t pid);
  // Whether nothing was read or written for wait_ms.
  bool stalled();

private:
  using Clock = std::chrono::steady_clock;
  pid_t pid_;
  long long moved_ = -1;
  Clock::time_point looked_, last_move_;
};

// The state of process `pid` as /proc shows it ('R' running, 'S' asleep,
// 'T' stopped, 'Z' ended...), or '?' if it cannot be read.
char state_of(pid_t pid);

// Whether process `pid` sleeps in a read of its descriptor 0, or in a wait
// for it alone (pselect).
bool asleep_on_input(pid_t pid);

// The bytes that process `pid` and those it started have read and written
// so far; those whose count cannot be read count none.
long long bytes_moved(pid_t pid);

// `ms` milliseconds as a failure tells them ("1.0 s").
std::string seconds(long long ms);

// `text` with control bytes, and bytes that are no part of a UTF-8
// character, escaped as C writes them (\n, \r, \033, \207).
std::string printable(std::string_view text);

// `text` as a failure shows it: printable, in quotes, its quotes and
// backslashes escaped.
std::string escaped(std::string_view text);

// The end of `seen` as a failure shows it: the last 300 bytes, quoted.
std::string last_bytes(std::string_view seen);
