#include "pty_session.h"
#include "launch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

// Reads one piece of output; false at the end of the program or on silence,
// or once it has written more than any test expects (it is then ended).
bool read_some(PtySession &s) {
  pollfd p{s.master, POLLIN, 0};
  if (poll(&p, 1, hang_ms) <= 0) return false;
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

// The terminal's settings now; a failure to read them fails the test, so
// that it never passes for settings it did not see.
termios settings_or_failure(int master) {
  termios t{};
  if (tcgetattr(master, &t) != 0)
    ADD_FAILURE() << "tcgetattr on the terminal: " << std::strerror(errno);
  return t;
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

PtySession start_on_pty_with(const PtyStart &pty) {
  PtySession s;
  termios settings = cooked();
  if (pty.iutf8) settings.c_iflag |= IUTF8;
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
  s.found = settings_or_failure(s.master);
  Launch launch;
  launch.arguments = pty.arguments;
  launch.environment = pty.environment;
  launch.terminal = slave;
  launch.out = pty.output_fd;
  s.pid = start(launch);
  close(slave);
  return s;
}

bool read_until(PtySession &s, const std::string &text, std::size_t from) {
  while (s.seen.find(text, from) == std::string::npos)
    if (!read_some(s)) return false;
  return true;
}

void type(PtySession &s, const std::string &keys) {
  if (!write_all(s.master, keys))
    ADD_FAILURE() << "typing at the terminal: " << std::strerror(errno);
}

int finish(PtySession &s) {
  while (read_some(s)) {
  }
  int status = wait_exit(s.pid);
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
