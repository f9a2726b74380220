// The terminal at the POSIX port: IUTF8 for the run, the signals that stop
// or end it, and the settings put back as found; the resizes and continues
// that the screen must follow.
#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

termios found;                      // the terminal's settings as found
volatile std::sig_atomic_t changed; // whether the run has changed them
const int ending[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
sigset_t handled; // the signals the run catches, none while another runs
volatile std::sig_atomic_t watching;  // IUTF8 is the run's to set again
volatile std::sig_atomic_t resized;   // the width may have changed
volatile std::sig_atomic_t continued; // continued in the foreground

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

// A stop and a continue interrupt a wait for the keyboard, so that the
// question can be asked again; the other signals let it go on.
void catch_signal(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handled;
  action.sa_flags = signal == SIGTSTP || signal == SIGCONT ? 0 : SA_RESTART;
  sigaction(signal, &action, nullptr);
}

bool ignored(int signal) {
  struct sigaction action {};
  return sigaction(signal, nullptr, &action) == 0 &&
         action.sa_handler == SIG_IGN;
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

void resize_by_signal(int) {
  resized = 1;
}

// After any stop, caught or not (SIGSTOP, SIGTTIN), the shell may have put
// back its own settings: the ones it has now are taken as found, so that
// what the operator changed meanwhile stays at the end, and IUTF8 is set
// again. A terminal that kept IUTF8 was not touched: nothing is taken.
// Back in the foreground, the question is to be asked again.
void continue_by_signal(int) {
  int saved = errno;
  if (!in_background()) {
    if (watching) set_utf8_erase();
    continued = 1;
  }
  errno = saved;
}

} // namespace

bool lacks_utf8_erase() {
#ifdef IUTF8
  termios now;
  return tcgetattr(0, &now) == 0 && (now.c_iflag & IUTF8) == 0;
#else
  return false;
#endif
}

void watch_terminal() {
  sigemptyset(&handled);
  for (int s : ending) sigaddset(&handled, s);
  sigaddset(&handled, SIGTSTP);
  sigaddset(&handled, SIGCONT);
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  for (int s : ending) catch_signal(s, end_by_signal);
  catch_signal(SIGTSTP, stop_by_signal);
  catch_signal(SIGCONT, continue_by_signal);
  watching = 1;
  set_utf8_erase();
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

void follow_screen(bool typed) {
  if (!ignored(SIGWINCH)) catch_signal(SIGWINCH, resize_by_signal);
  if (typed && !watching && !ignored(SIGCONT))
    catch_signal(SIGCONT, continue_by_signal);
}

bool take_resize() {
  bool was = resized != 0;
  resized = 0;
  return was;
}

bool take_continue() {
  bool was = continued != 0;
  continued = 0;
  return was;
}

void leave_terminal() {
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  restore_terminal();
}
