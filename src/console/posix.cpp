// The standard port: descriptors 0 and 1 of a POSIX process. What the
// terminal can do is decided here, once, at start.
#include "console.h"
#include "port.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

termios found;        // the terminal's settings as the run found them
bool changed_termios; // whether the run changed them

void restore_terminal() {
  if (changed_termios) tcsetattr(0, TCSANOW, &found);
}

// A signal that ends the run leaves the terminal as it was found.
void end_by_signal(int signal) {
  restore_terminal();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Waits until `fd` is ready for `events`; false if it cannot be waited on.
// A descriptor left non-blocking by whoever shares it gets here rather than
// having its flags changed: they belong to every process that shares it.
bool wait_ready(int fd, short events) {
  pollfd p{fd, events, 0};
  for (;;) {
    if (poll(&p, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

bool would_block(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

std::size_t read_input(char *buffer, std::size_t size) {
  for (;;) {
    ssize_t n = read(0, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    // An unreadable input counts as ended.
    if (!would_block(errno) || !wait_ready(0, POLLIN)) return 0;
  }
}

// Output that cannot be written ends the run at once.
void write_output(const char *bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(1, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && would_block(errno) && wait_ready(1, POLLOUT)) continue;
    if (n <= 0) {
      restore_terminal();
      _exit(2);
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Line editing is the terminal's own; IUTF8 makes its erase remove a whole
// UTF-8 character rather than its last byte.
void enable_utf8_erase() {
#ifdef IUTF8
  if (tcgetattr(0, &found) != 0 || (found.c_iflag & IUTF8) != 0) return;
  termios wanted = found;
  wanted.c_iflag |= IUTF8;
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    std::signal(s, end_by_signal);
  changed_termios = tcsetattr(0, TCSANOW, &wanted) == 0;
#endif
}

} // namespace

void console_start() {
  // A reader that has gone is a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  Port port{};
  port.read = read_input;
  port.write = write_output;
  port.utf8_input = isatty(0) == 1;
  port.utf8_output = isatty(1) == 1;
  const char *term = std::getenv("TERM");
  port.controls = port.utf8_output && term != nullptr && *term != '\0' &&
                  std::strcmp(term, "dumb") != 0;
  if (port.utf8_input) enable_utf8_erase();
  console_open(port);
}

void console_end() {
  flush_output();
  restore_terminal();
}
