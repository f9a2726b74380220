// The standard port: descriptors 0 and 1 of a POSIX process. What the
// terminal can do is decided here, once, at start.
#include "console.h"
#include "port.h"
#include "posix_port.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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

std::size_t read_input(char *buffer, std::size_t size) {
  for (;;) {
    ssize_t n = read(0, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0; // an unreadable input counts as ended
  }
}

// Output that cannot be written ends the run at once.
void write_output(const char *bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(1, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      tell_write_failure(n < 0 ? errno : EIO);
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
  if (typed && port.input == Charset::utf8) enable_utf8_erase();
  console_open(port);
}

void console_end() {
  end_line();
  flush_output();
  restore_terminal();
}
