// The real program as a job on a pseudo-terminal: a small shell starts it in
// a process group of its own, in the terminal's foreground, and reports when
// it stops, continues and ends. Stop signals reach it there, as they do under
// a shell with job control.
#pragma once

#include "pty_session.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

// What the shell saw happen to the program.
enum class Event { stopped, continued, ended };

// One report of the shell: 'P' and the program's pid once it is started,
// then 'S' stopped, 'C' continued, 'E' ended with `value` as its status.
struct ShellReport {
  char kind;
  int value;
};

struct Job {
  PtySession pty;     // the terminal; its pid is the shell's
  pid_t program = -1; // the program, leader of its own process group
  int reports = -1;   // what the shell saw happen to the program
  int hold = -1;      // the shell keeps the terminal open until this closes
  bool ended = false; // whether the shell has reported the program's end
  termios found{};    // the terminal's settings before the program started
  std::deque<ShellReport> unread; // reports that came during a wait for text
  Job() = default;
  Job(const Job &) = delete;
  Job &operator=(const Job &) = delete;
  ~Job(); // kills a program still there, then lets the shell go
};

// Shows an event by its name in a failed check.
std::ostream &operator<<(std::ostream &out, Event event);

// Starts the program as a job on a new pseudo-terminal with `environment`,
// the terminal cooked, without IUTF8 unless `input_flags` has it; false if
// that fails.
bool start_job(Job &job, const std::vector<std::string> &environment,
               tcflag_t input_flags = 0);

// Reads what the terminal shows until `text` has appeared after position
// `from` of what it showed. It fails once the shell reports that the
// program has stopped or ended, or once the program has waited for input
// with nothing new shown for idle_ms, or after wait_ms; the failure holds
// the text and the screen.
testing::AssertionResult read_until(Job &job, const std::string &text,
                                    std::size_t from = 0);

// Waits for the shell's next report, keeping what the terminal shows
// meanwhile, and checks that it is `expected`; an end gives the exit
// status, or 128 + signal, in `status`. A failure says what came instead,
// or why nothing came, with the screen.
testing::AssertionResult next_event(Job &job, Event expected,
                                    int *status = nullptr);

// Reads the job's terminal's settings as they are now into `settings`;
// false if they cannot be read, which is never the same as any flag off.
bool read_job_settings(const Job &job, termios &settings);
