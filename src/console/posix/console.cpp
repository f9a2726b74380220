// The standard port: descriptors 0 and 1 of a POSIX process, read and
// written through every interruption and wait. What the terminal can do is
// decided here, once, at start.
#include "console.h"
#include "port.h"
#include "streams.h"
#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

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

// What is written after a read is laid out to the terminal as it is then.
void follow_width() {
  if (take_resize()) resize_output(terminal_columns());
}

// A stop takes the half-typed line away, and the shell writes lines of its
// own: once continued in the foreground, the question is asked again before
// the wait for the keyboard goes on. A stop that came just before the wait
// counts too; there the question is written over itself.
std::size_t read_input(char *buffer, std::size_t size) {
  for (;;) {
    if (take_continue()) ask_again();
    ssize_t n = read(0, buffer, size);
    follow_width();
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
      tell_write_failure(n < 0 ? errno : EIO);
      leave_terminal();
      _exit(2);
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

} // namespace

void console_start(Encoding redirected) {
  // A reader that has gone is a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  Port port{};
  port.read = read_input;
  port.write = write_output;
  bool typed = isatty(0) == 1, shown = isatty(1) == 1;
  describe_streams(port, typed, shown, redirected);
  const char *term = std::getenv("TERM");
  port.controls = shown && term != nullptr && *term != '\0' &&
                  std::strcmp(term, "dumb") != 0;
  if (typed && port.input == Charset::utf8 && lacks_utf8_erase())
    watch_terminal();
  if (shown) follow_screen(typed);
  console_open(port);
}

void console_end() {
  end_line();
  flush_output();
  leave_terminal();
}
