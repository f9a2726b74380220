#include "pty_session.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long a quiet terminal is waited for before a read gives up: a guard
// against a hang, far beyond what any run needs.
constexpr int quiet_ms = 10000;

// Reads one piece of output; false at the end of the program or on silence.
bool read_some(PtySession &s) {
  pollfd p{s.master, POLLIN, 0};
  if (poll(&p, 1, quiet_ms) <= 0) return false;
  char buffer[4096];
  ssize_t n = read(s.master, buffer, sizeof buffer);
  if (n <= 0) return false; // EIO once the program has closed its side
  s.seen.append(buffer, static_cast<std::size_t>(n));
  return true;
}

} // namespace

PtySession start_on_pty(const std::vector<std::string> &environment) {
  PtySession s;
  termios settings{};
  cfmakeraw(&settings);
  // A plain cooked terminal, as a shell leaves it, without IUTF8.
  settings.c_iflag = ICRNL | IXON;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL;
  settings.c_cflag = CS8 | CREAD;
  settings.c_cc[VINTR] = 003;
  settings.c_cc[VQUIT] = 034;
  settings.c_cc[VERASE] = 0177;
  settings.c_cc[VKILL] = 025;
  settings.c_cc[VEOF] = 004;
  settings.c_cc[VSUSP] = 032;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  s.pid = forkpty(&s.master, nullptr, &settings, nullptr);
  if (s.pid == 0) {
    std::vector<std::string> env = environment;
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(HOCKEY_BINARY), nullptr};
    execve(HOCKEY_BINARY, argv, envp.data());
    _exit(127);
  }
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
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
}

int finish(PtySession &s) {
  while (read_some(s)) {
  }
  int status = 0;
  for (int tries = 0; waitpid(s.pid, &status, WNOHANG) == 0; ++tries) {
    if (tries == quiet_ms) {
      kill(s.pid, SIGKILL); // it went quiet without ending: a hang
      waitpid(s.pid, &status, 0);
      break;
    }
    usleep(1000);
  }
  close(s.master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool has_iutf8(const PtySession &s) {
  termios t{};
  tcgetattr(s.master, &t);
  return (t.c_iflag & IUTF8) != 0;
}

namespace {

// A plain cooked terminal, as a shell leaves it, without IUTF8.
termios cooked() {
  termios settings{};
  cfmakeraw(&settings);
  settings.c_iflag = ICRNL | IXON;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL;
  settings.c_cflag = CS8 | CREAD;
  settings.c_cc[VINTR] = 003;
  settings.c_cc[VQUIT] = 034;
  settings.c_cc[VERASE] = 0177;
  settings.c_cc[VKILL] = 025;
  settings.c_cc[VEOF] = 004;
  settings.c_cc[VSUSP] = 032;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  return settings;
}

} // namespace

PtySession start_on_pty_with(const PtyStart &start) {
  PtySession s;
  termios settings = cooked();
  winsize size{};
  size.ws_row = 25;
  size.ws_col = start.columns;
  s.pid = forkpty(&s.master, nullptr, &settings,
                  start.columns > 0 ? &size : nullptr);
  if (s.pid == 0) {
    if (start.output_fd >= 0) dup2(start.output_fd, 1);
    std::vector<std::string> env = start.environment;
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {HOCKEY_BINARY};
    args.insert(args.end(), start.arguments.begin(), start.arguments.end());
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execve(HOCKEY_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  return s;
}
