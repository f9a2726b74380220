// Signals at a terminal whose settings the run changes (ICANON and ECHO off
// for its own line editing, or IUTF8 for the terminal's where only the
// input is a terminal): one the caller ignored stays ignored, one it
// blocked stays blocked; every one that ends the run puts the terminal
// back first and still ends it; a failed write does too; and only what the
// run changed is put back.
#include "dialogue.h"
#include "job_control.h"
#include "launch.h"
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

// The program at the terminal, waiting for the first name with the
// terminal set for its own editing.
PtySession started() {
  PtySession s = start_on_pty_with(xterm());
  EXPECT_TRUE(read_until(s, first_name));
  EXPECT_TRUE(edits_the_line(s)) << "set while the program reads";
  return s;
}

// The program with its input alone at the terminal, its output in `file`,
// waiting for the first name with IUTF8 set for the terminal's editing.
PtySession started_writing_to(int file) {
  PtySession s = start_reading(xterm(), file);
  EXPECT_TRUE(has_iutf8(s)) << "set while the program reads";
  return s;
}

// Whether `signal` is blocked in process `pid`, as /proc says.
bool blocked_in(pid_t pid, int signal) {
  std::string status = file_contents(
      open(("/proc/" + std::to_string(pid) + "/status").c_str(), O_RDONLY));
  std::size_t at = status.find("SigBlk:");
  if (at == std::string::npos) return false;
  unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
  return (mask >> (signal - 1) & 1) != 0;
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

// A signal the caller blocked stays blocked for the whole run, as it does
// redirected: SIGTERM sent meanwhile waits, and the run goes on to its
// report.
TEST(Signals, SignalTheCallerBlockedStaysBlocked) {
  sigset_t term, was;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, &was);
  PtySession s = started(); // it inherits the mask
  pthread_sigmask(SIG_SETMASK, &was, nullptr);
  // Under an emulator the process is the emulator's.
  if (!emulated()) {
    EXPECT_TRUE(blocked_in(s.pid, SIGTERM));
  }
  kill(s.pid, SIGTERM);
  type(s, one_player);
  EXPECT_EQ(finish(s), 0);
  EXPECT_TRUE(left_as_found(s));
}

// Every signal whose default ends the process, sent while the program waits
// at the terminal: it ends the run with that signal, the terminal put back,
// whether the program edits the line or the terminal does.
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
  int file = memfd_create("output", MFD_CLOEXEC);
  ASSERT_GE(file, 0);
  for (bool own_editing : {true, false})
    for (int signal : ending) {
      SCOPED_TRACE(std::string(strsignal(signal)) +
                   (own_editing ? "" : ", the output in a file"));
      PtySession s = own_editing ? started() : started_writing_to(file);
      kill(s.pid, signal);
      EXPECT_EQ(finish(s), 128 + signal);
      EXPECT_TRUE(left_as_found(s));
    }
  close(file);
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
// what the run changed is put back as it was found.
TEST(Signals, OnlyWhatTheRunChangedIsPutBack) {
  PtySession s = started();
  termios changed{};
  ASSERT_EQ(tcgetattr(s.master, &changed), 0);
  changed.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL); // stty -echoctl
  changed.c_iflag |= IXANY;                           // stty ixany
  ASSERT_EQ(tcsetattr(s.master, TCSANOW, &changed), 0);
  type(s, one_player);
  EXPECT_EQ(finish(s), 0);
  EXPECT_EQ(s.at_end.c_lflag & ECHOCTL, 0u) << "as the other process left it";
  EXPECT_NE(s.at_end.c_iflag & IXANY, 0u) << "as the other process left it";
  s.found.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  s.found.c_iflag |= IXANY;
  EXPECT_TRUE(left_as_found(s)) << "ICANON and ECHO as found, the rest kept";
}

} // namespace
