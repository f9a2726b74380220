/*
 * Runs a program on a new pseudo-terminal, types at it and gathers what it shows. A start opens
 * the terminal, records its settings and hands the slave side to the program; the master side
 * stays in the session. Waiting for a text and waiting for the end both go through one read step,
 * which appends to `seen` and says by a Turn how it went. A session must be finished before its
 * settings at the start and at the end can be compared.
 */
#include "pty_session.h"
#include "launch.h"
#include "screen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// The terminal's settings now; a failure to read them fails the test, so
// that it never passes for settings it did not see.
termios settings_or_failure(int master) {
  // Zeroed first, so that a failed read still returns defined settings, with no flag set.
  termios t{};
  if (tcgetattr(master, &t) != 0)
    ADD_FAILURE() << "tcgetattr on the terminal: " << std::strerror(errno);
  return t;
}

} // namespace

PtySession::PtySession(PtySession &&other) noexcept {
  *this = std::move(other);
}

PtySession &PtySession::operator=(PtySession &&other) noexcept {
  // Swapped, not copied: the source takes over what this session held, and its destructor ends it.
  // A source moved into a fresh session is left with -1 and -1, on which the destructor does
  // nothing.
  std::swap(master, other.master);
  std::swap(pid, other.pid);
  seen = std::move(other.seen);
  found = other.found;
  at_end = other.at_end;
  return *this;
}

PtySession::~PtySession() {
  // The test for a positive pid matters: kill with -1 would signal every process this one may
  // signal.
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (master >= 0) close(master);
}

termios cooked() {
  termios t{};
  cfmakeraw(&t);
  t.c_iflag = ICRNL | IXON;
  t.c_oflag = OPOST | ONLCR;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL;
  t.c_cflag = CS8 | CREAD;
  // The keys are in octal: Ctrl with a letter is its code less 0100, so C (0103) gives 003. Keys
  // not set here stay 0, which Linux takes as no key; VWERASE is one, until `keys` names it.
  t.c_cc[VINTR] = 003;
  t.c_cc[VQUIT] = 034;
  t.c_cc[VERASE] = 0177;
  t.c_cc[VKILL] = 025;
  t.c_cc[VEOF] = 004;
  t.c_cc[VSUSP] = 032;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

PtySession start_on_pty(const std::vector<std::string> &environment) {
  PtyStart start;
  start.environment = environment;
  return start_on_pty_with(start);
}

PtySession start_on_pty_with(const PtyStart &pty) {
  PtySession s;
  termios settings = cooked();
  if (pty.iutf8) settings.c_iflag |= IUTF8;
  for (auto [index, key] : pty.keys) settings.c_cc[index] = key;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = pty.columns;
  int slave = -1;
  if (openpty(&s.master, &slave, nullptr, &settings,
              pty.columns > 0 ? &size : nullptr) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return s;
  }
  fcntl(s.master, F_SETFD, FD_CLOEXEC); // the program holds only its side
  // Read before the start, while the program cannot yet have changed anything.
  s.found = settings_or_failure(s.master);
  Launch launch;
  launch.prefix = pty.prefix;
  launch.arguments = pty.arguments;
  launch.environment = pty.environment;
  launch.terminal = slave;
  launch.in = pty.input_fd;
  launch.out = pty.output_fd;
  s.pid = start(launch);
  // The program has its own copies by now. Were this one left open, the master would never report
  // that the last user of the terminal had gone, and finish() would not see the end.
  close(slave);
  return s;
}

PtySession start_reading(PtyStart start, int file) {
  start.output_fd = file;
  PtySession s = start_on_pty_with(start);
  for (Wait wait(s.pid); !asleep_on_input(s.pid); usleep(1000))
    if (wait.over()) {
      ADD_FAILURE() << "the program never read its input";
      break;
    }
  return s;
}

testing::AssertionResult read_until(PtySession &s, const std::string &text,
                                    std::size_t from) {
  Wait wait(s.pid);
  // The search covers `seen` from `from` each time, so a text split between two reads is found,
  // and one shown already succeeds without a read.
  while (s.seen.find(text, from) == std::string::npos) {
    Turn turn = read_some(s, wait);
    if (turn != Turn::shown)
      return not_shown(s,
                       escaped(text) + " (after byte " + std::to_string(from) +
                           " of what the terminal showed)",
                       why_nothing_came(turn, s, wait));
  }
  return testing::AssertionSuccess();
}

void type(PtySession &s, const std::string &keys) {
  if (!write_all(s.master, keys))
    ADD_FAILURE() << "typing at the terminal: " << std::strerror(errno);
}

int finish(PtySession &s) {
  Wait wait(s.pid);
  Turn turn;
  // Drained before the process is waited for: a program with much to write would block on a full
  // terminal and never end.
  while ((turn = read_some(s, wait)) == Turn::shown) {
  }
  if (turn != Turn::ended) {
    ADD_FAILURE() << not_shown(s, "the end of the program",
                               why_nothing_came(turn, s, wait) +
                                   ": it was killed")
                         .message();
    if (s.pid > 0) kill(s.pid, SIGKILL);
  }
  int status = wait_exit(s.pid);
  // The pid is reaped and may be given to another process, which the destructor must not kill.
  s.pid = -1;
  // The master still holds the terminal, so its settings are still there to
  // read after the program has closed its side.
  s.at_end = settings_or_failure(s.master);
  close(s.master);
  s.master = -1;
  return status;
}

bool has_iutf8(const PtySession &s) {
  return (settings_or_failure(s.master).c_iflag & IUTF8) != 0;
}

termios edited_by_the_program(termios t) {
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

bool edits_the_line(const PtySession &s) {
  termios now = settings_or_failure(s.master);
  // The settings equal their edited copy only if the edit changes nothing. A terminal from
  // cooked() has VMIN 1 and VTIME 0 already, so ICANON and ECHO alone tell the two states apart.
  return same_settings(now, edited_by_the_program(now));
}

bool left_as_found(const PtySession &s) {
  return same_settings(s.found, s.at_end);
}

bool same_settings(const termios &a, const termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

std::string screen_now(const PtySession &s) {
  return framed(screen_of(s.seen));
}

Turn read_some(PtySession &s, Wait &wait, int reports) {
  for (;;) {
    pollfd p[2] = {{s.master, POLLIN, 0}, {reports, POLLIN, 0}};
    int ready = poll(p, reports >= 0 ? 2 : 1, wait.poll_ms());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Turn::ended;
    // One poll's timeout is not the end of the wait: unless the wait is over or the program idle,
    // it polls again.
    if (ready == 0) {
      if (wait.over()) return Turn::over;
      if (wait.idle()) return Turn::idle;
      continue;
    }
    // Any event counts, a hangup too, so output written just before the program closed its side is
    // still read. The terminal goes before `reports` when both are ready.
    if (p[0].revents != 0) {
      char buffer[4096];
      ssize_t n = read(s.master, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        return Turn::ended; // EIO once the program has closed its side
      s.seen.append(buffer, static_cast<std::size_t>(n));
      wait.shown();
      if (s.seen.size() > output_cap) {
        if (s.pid > 0) kill(s.pid, SIGKILL);
        ADD_FAILURE() << "the run wrote more than " << output_cap
                      << " bytes, far beyond any test's output: it was "
                         "ended; what it showed is cut to its first kilobyte";
        s.seen.resize(1024);
        return Turn::ended;
      }
      return Turn::shown;
    }
    return Turn::report;
  }
}

testing::AssertionResult not_shown(const PtySession &s,
                                   const std::string &awaited,
                                   const std::string &why) {
  return testing::AssertionFailure()
         << "awaited " << awaited << "; " << why << ". The screen:\n"
         << screen_now(s) << "Its last bytes: " << last_bytes(s.seen);
}

std::string why_nothing_came(Turn turn, const PtySession &s, const Wait &wait) {
  switch (turn) {
  case Turn::ended: {
    int code = -1;
    // has_ended leaves the process to be waited for, so finish() can still collect its status.
    return has_ended(s.pid, &code)
               ? "the program ended with status " + std::to_string(code)
               : "the program closed the terminal";
  }
  case Turn::idle:
    return "the program waits for input, and has shown nothing new for " +
           seconds(idle_ms);
  case Turn::over:
    return "it did not come within " + wait.lasted();
  default:
    return "the wait was cut short";
  }
}
