#include "pty_session.h"
#include "run_binary.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

namespace {

// How long a quiet terminal is waited for before a read gives up: a guard
// against a hang, far beyond what any run needs.
constexpr int quiet_ms = 10000;

// Reads one piece of output; false at the end of the program or on silence,
// or once it has written more than any test expects (it is then ended).
bool read_some(PtySession &s) {
  pollfd p{s.master, POLLIN, 0};
  if (poll(&p, 1, quiet_ms) <= 0) return false;
  char buffer[4096];
  ssize_t n = read(s.master, buffer, sizeof buffer);
  if (n <= 0) return false; // EIO once the program has closed its side
  s.seen.append(buffer, static_cast<std::size_t>(n));
  if (s.seen.size() > output_cap) {
    if (s.pid > 0) kill(s.pid, SIGKILL);
    ADD_FAILURE() << "the run wrote more than " << output_cap
                  << " bytes, far beyond any test's output: it was ended; "
                     "what it showed is cut to its first kilobyte";
    s.seen.resize(1024);
    return false;
  }
  return true;
}

// The terminal's settings; a failure to read them fails the test, so that
// it never passes for settings it did not see.
termios settings_of(int master) {
  termios t{};
  if (tcgetattr(master, &t) != 0)
    ADD_FAILURE() << "tcgetattr on the terminal: " << std::strerror(errno);
  return t;
}

// Waits for the program, killing it if it has not ended within the quiet
// time; its status, or -1 (with a failure) if it cannot be waited for.
int reap(pid_t pid) {
  int status = 0;
  for (int tries = 0;; ++tries) {
    if (tries == quiet_ms) kill(pid, SIGKILL); // quiet without ending: a hang
    pid_t r = waitpid(pid, &status, tries < quiet_ms ? WNOHANG : 0);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      return -1;
    }
    if (r == 0) usleep(1000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

termios cooked() {
  termios t{};
  cfmakeraw(&t);
  t.c_iflag = ICRNL | IXON;
  t.c_oflag = OPOST | ONLCR;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL;
  t.c_cflag = CS8 | CREAD;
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

PtySession start_on_pty_with(const PtyStart &start) {
  PtySession s;
  termios settings = cooked();
  if (start.iutf8) settings.c_iflag |= IUTF8;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = start.columns;
  int slave = -1;
  if (openpty(&s.master, &slave, nullptr, &settings,
              start.columns > 0 ? &size : nullptr) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return s;
  }
  s.found = settings_of(s.master);
  s.pid = fork();
  if (s.pid == 0) {
    close(s.master);
    if (login_tty(slave) != 0) _exit(127);
    if (start.output_fd >= 0) dup2(start.output_fd, 1);
    std::vector<std::string> command = program_command();
    command.insert(command.end(), start.arguments.begin(),
                   start.arguments.end());
    exec_program(command, start.environment);
  }
  if (s.pid < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
  close(slave);
  return s;
}

bool wait_for(PtySession &s, const std::string &text, std::size_t from) {
  while (s.seen.find(text, from) == std::string::npos)
    if (!read_some(s)) return false;
  return true;
}

void type(PtySession &s, const std::string &keys) {
  std::size_t done = 0;
  while (done < keys.size()) {
    ssize_t n = write(s.master, keys.data() + done, keys.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ADD_FAILURE() << "typing at the terminal: " << std::strerror(errno);
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

int finish(PtySession &s) {
  while (read_some(s)) {
  }
  int status = s.pid > 0 ? reap(s.pid) : -1;
  // The master still holds the terminal, so its settings are still there to
  // read after the program has closed its side.
  s.at_end = settings_of(s.master);
  close(s.master);
  s.master = -1;
  return status;
}

bool has_iutf8(const PtySession &s) {
  return (settings_of(s.master).c_iflag & IUTF8) != 0;
}

bool left_as_found(const PtySession &s) {
  const termios &a = s.found, &b = s.at_end;
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}
