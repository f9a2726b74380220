// The standard port: descriptors 0 and 1 of a POSIX process. What the
// terminal can do is decided here, once, at start.
#include "console.h"
#include "port.h"
#include "posix_port.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

termios found;                      // the terminal's settings as found
volatile std::sig_atomic_t changed; // whether the run has changed them
const int ending[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
sigset_t handled; // the signals the run catches, none while another runs

void restore_terminal() {
  if (changed) tcsetattr(0, TCSANOW, &found);
  changed = 0;
}

// Line editing is the terminal's own; IUTF8 makes its erase remove a whole
// UTF-8 character rather than its last byte. The settings that this
// replaces become the ones found. Called from signal handlers too.
void set_utf8_erase() {
#ifdef IUTF8
  termios now;
  if (tcgetattr(0, &now) != 0 || (now.c_iflag & IUTF8) != 0) return;
  found = now;
  now.c_iflag |= IUTF8;
  changed = tcsetattr(0, TCSANOW, &now) == 0;
#endif
}

// A background process that sets its terminal is stopped for it; the
// terminal is then left to whoever has it in front.
bool in_background() {
  pid_t front = tcgetpgrp(0);
  return front >= 0 && front != getpgrp();
}

void catch_signal(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handled;
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

// A signal that ends the run leaves the terminal as it was found.
void end_by_signal(int signal) {
  restore_terminal();
  std::signal(signal, SIG_DFL);
  std::raise(signal); // delivered once this handler returns
}

// Ctrl-Z: the terminal goes back as found, then the run stops as it would
// without this handler. A stop that is not carried out (the process group
// is orphaned) returns at once, and the run takes up the terminal again.
void stop_by_signal(int) {
  int saved = errno;
  if (!in_background()) restore_terminal();
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  std::signal(SIGTSTP, SIG_DFL);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  catch_signal(SIGTSTP, stop_by_signal);
  if (!in_background()) set_utf8_erase();
  errno = saved;
}

// After any stop, caught or not (SIGSTOP, SIGTTIN), the shell may have put
// back its own settings: the ones it has now are taken as found, so that
// what the operator changed meanwhile stays at the end, and IUTF8 is set
// again. A terminal that kept IUTF8 was not touched: nothing is taken.
void continue_by_signal(int) {
  int saved = errno;
  if (!in_background()) set_utf8_erase();
  errno = saved;
}

// Catches the signals that end or stop the run, so that the terminal is
// left as it was found, and set up again on continuing.
void watch_terminal() {
  for (int s : ending) sigaddset(&handled, s);
  sigaddset(&handled, SIGTSTP);
  sigaddset(&handled, SIGCONT);
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  for (int s : ending) catch_signal(s, end_by_signal);
  catch_signal(SIGTSTP, stop_by_signal);
  catch_signal(SIGCONT, continue_by_signal);
  set_utf8_erase();
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

// Leaves the terminal as found for good: no handler may set it up again.
void leave_terminal() {
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  restore_terminal();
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
      tell_write_failure(n < 0 ? errno : EIO);
      leave_terminal();
      _exit(2);
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Whether the terminal at input lacks IUTF8, so that the run must set it.
bool lacks_utf8_erase() {
#ifdef IUTF8
  termios now;
  return tcgetattr(0, &now) == 0 && (now.c_iflag & IUTF8) == 0;
#else
  return false;
#endif
}

} // namespace

void console_start(Encoding redirected) {
  // A reader that has gone is a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  sigemptyset(&handled);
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
  console_open(port);
}

void console_end() {
  end_line();
  flush_output();
  leave_terminal();
}
