// Signals at a terminal that lacks IUTF8: one the caller ignored stays
// ignored; every one that ends the run puts IUTF8 back first and still ends
// it; a failed write does too; and only IUTF8 is put back.
#include "dialogue.h"
#include "job_control.h"
#include "messages.h"
#include "pty_session.h"
#include "redirected_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string first_name = dialogue::utf8(dialogue::name_prompt(1));
const std::string one_player = dialogue::rui + "1\n";

// `signal` ignored in this process while it lives, and so in the programs
// it starts meanwhile, which inherit that.
struct Ignoring {
  int signal;
  struct sigaction was {};
  explicit Ignoring(int s) : signal(s) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(signal, &ignore, &was);
  }
  ~Ignoring() { sigaction(signal, &was, nullptr); }
};

PtyStart xterm() {
  PtyStart start;
  start.environment = {"TERM=xterm"};
  return start;
}

PtySession started() {
  PtySession s = start_on_pty_with(xterm());
  EXPECT_TRUE(read_until(s, first_name));
  EXPECT_TRUE(has_iutf8(s)) << "set while the program reads";
  return s;
}

TEST(Signals, SignalTheCallerIgnoredStaysIgnored) {
  const struct {
    int signal;
    const char *key; // typed at the terminal, or sent by kill if none
  } cases[] = {{SIGINT, "\003"},
               {SIGQUIT, "\034"},
               {SIGHUP, nullptr},
               {SIGTERM, nullptr},
               {SIGALRM, nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    PtySession s = [&] {
      Ignoring ignoring(c.signal);
      return started();
    }();
    if (c.key != nullptr)
      type(s, c.key);
    else
      kill(s.pid, c.signal);
    type(s, one_player);
    EXPECT_EQ(finish(s), 0);
    EXPECT_TRUE(left_as_found(s));
  }
}

TEST(Signals, CtrlZThatTheCallerIgnoredStopsNothing) {
  Job job;
  {
    Ignoring ignoring(SIGTSTP);
    ASSERT_TRUE(start_job(job, {"TERM=xterm"}));
  }
  ASSERT_TRUE(read_until(job, first_name));
  type(job.pty, "\032");
  type(job.pty, one_player);
  int status = -1;
  EXPECT_TRUE(next_event(job, Event::ended, &status));
  EXPECT_EQ(status, 0);
}

// Every signal whose default ends the process, sent while the program waits
// at the terminal: it ends the run with that signal, IUTF8 put back.
TEST(Signals, EverySignalThatEndsTheRunPutsTheTerminalBack) {
  rlimit no_core{0, 0};
  getrlimit(RLIMIT_CORE, &no_core);
  no_core.rlim_cur = 0; // SIGQUIT, SIGSEGV and their like leave no core
  setrlimit(RLIMIT_CORE, &no_core);
  std::vector<int> ending = {
      SIGHUP,  SIGINT,    SIGQUIT,  SIGILL,       SIGTRAP, SIGABRT,
      SIGBUS,  SIGFPE,    SIGSEGV,  SIGUSR1,      SIGUSR2, SIGALRM,
      SIGTERM, SIGSTKFLT, SIGXCPU,  SIGVTALRM,    SIGPROF, SIGIO,
      SIGPWR,  SIGSYS,    SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
  // qemu-user keeps the host's last real-time signals for itself, and
  // hands the program none of them; a SIGSEGV or SIGBUS sent to it is now
  // and then taken for a fault of its own, which ends qemu before the
  // program's handler runs. Those are seen on the processor itself.
  if (emulated()) {
    ending.pop_back();
    std::erase(ending, SIGSEGV);
    std::erase(ending, SIGBUS);
  }
  for (int signal : ending) {
    SCOPED_TRACE(strsignal(signal));
    PtySession s = started();
    kill(s.pid, signal);
    EXPECT_EQ(finish(s), 128 + signal);
    EXPECT_TRUE(left_as_found(s));
  }
}

// A write that fails puts the terminal back: past the limit on a file's
// size (the message, status 2), or to a reader that has gone (SIGPIPE).
TEST(Signals, FailedWritePutsTheTerminalBack) {
  int file = memfd_create("output", MFD_CLOEXEC);
  ASSERT_GE(file, 0);
  PtyStart start = xterm();
  start.output_fd = file;
  rlimit was{};
  getrlimit(RLIMIT_FSIZE, &was);
  rlimit none = was;
  none.rlim_cur = 0; // for the program started meanwhile
  setrlimit(RLIMIT_FSIZE, &none);
  PtySession limited = start_on_pty_with(start);
  setrlimit(RLIMIT_FSIZE, &was);
  EXPECT_EQ(finish(limited), 2);
  EXPECT_TRUE(left_as_found(limited));
  EXPECT_EQ(limited.seen, dialogue::on_terminal(messages::write_failure +
                                                "File too large\n"));
  close(file);

  int gone[2];
  ASSERT_EQ(pipe2(gone, O_CLOEXEC), 0);
  close(gone[0]);
  start.output_fd = gone[1];
  PtySession broken = start_on_pty_with(start);
  close(gone[1]);
  EXPECT_EQ(finish(broken), 128 + SIGPIPE);
  EXPECT_TRUE(left_as_found(broken));
  EXPECT_EQ(broken.seen, "");
}

// What another process changes on the terminal during the run stays: only
// IUTF8 is put back as it was found.
TEST(Signals, OnlyIutf8IsPutBack) {
  PtySession s = started();
  termios changed{};
  ASSERT_EQ(tcgetattr(s.master, &changed), 0);
  changed.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL); // stty -echoctl
  ASSERT_EQ(tcsetattr(s.master, TCSANOW, &changed), 0);
  type(s, one_player);
  EXPECT_EQ(finish(s), 0);
  EXPECT_EQ(s.at_end.c_lflag & ECHOCTL, 0u) << "as the other process left it";
  EXPECT_EQ(s.at_end.c_iflag & IUTF8, 0u) << "as found";
  changed.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
  s.found = changed;
  EXPECT_TRUE(left_as_found(s)) << "nothing else changed";
}

} // namespace
