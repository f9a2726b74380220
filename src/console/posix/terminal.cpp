// The terminal at the POSIX port: IUTF8 for the run, the signals that stop
// or end it, and IUTF8 put back as found; the resizes and continues that the
// screen must follow. The run changes that one flag and puts back only
// that: whatever else changes meanwhile, by the operator or by another
// process, stays as they left it.
#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t changed; // whether the run has set IUTF8
bool pipe_ignored;                  // whether the caller had SIGPIPE ignored
sigset_t handled; // the signals the run catches, none while another runs
volatile std::sig_atomic_t watching;  // IUTF8 is the run's to set again
volatile std::sig_atomic_t resized;   // the width may have changed
volatile std::sig_atomic_t continued; // continued in the foreground

// The signals whose default action ends the process, beside the real-time
// ones; SIGPIPE and SIGXFSZ are ignored instead, and SIGKILL cannot be
// caught.
const int ending[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
    SIGBUS,    SIGFPE,  SIGSEGV,   SIGUSR1, SIGUSR2, SIGALRM,
    SIGTERM,   SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

bool ignored(int signal) {
  struct sigaction now {};
  return sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

void ignore(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigaction(signal, &action, nullptr);
}

#ifdef IUTF8
// Line editing is the terminal's own; IUTF8 makes its erase remove a whole
// UTF-8 character rather than its last byte. A terminal that has it already
// is left alone. Called from signal handlers too.
void set_utf8_erase() {
  termios now;
  if (tcgetattr(0, &now) != 0 || (now.c_iflag & IUTF8) != 0) return;
  now.c_iflag |= IUTF8;
  changed = tcsetattr(0, TCSANOW, &now) == 0;
}

// Takes IUTF8 off again where the run set it, leaving every other setting
// as it is now. Called from signal handlers too.
void restore_terminal() {
  termios now;
  if (changed && tcgetattr(0, &now) == 0 && (now.c_iflag & IUTF8) != 0) {
    now.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
    tcsetattr(0, TCSANOW, &now);
  }
  changed = 0;
}
#else
void set_utf8_erase() {}
void restore_terminal() {}
#endif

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

// A signal that ends the run puts the terminal back, then ends it as it
// would have without this handler: the exit status still names it.
void end_by_signal(int signal) {
  restore_terminal();
  std::signal(signal, SIG_DFL);
  std::raise(signal); // delivered once this handler returns
}

// Ctrl-Z: the terminal goes back, then the run stops as it would without
// this handler. A stop that is not carried out (the process group is
// orphaned) returns at once, and the run takes up the terminal again.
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
// back its own settings, without IUTF8: it is set again. A terminal that
// has IUTF8 now, set by the operator meanwhile, is not the run's to change.
// Back in the foreground, the question is to be asked again.
void continue_by_signal(int) {
  int saved = errno;
  if (!in_background()) {
    if (watching) set_utf8_erase();
    continued = 1;
  }
  errno = saved;
}

// The signals to catch: those that end or stop the run, or continue it,
// unless the caller had them ignored.
void choose_handled() {
  sigemptyset(&handled);
  for (int s : ending) sigaddset(&handled, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&handled, s);
  sigaddset(&handled, SIGTSTP);
  sigaddset(&handled, SIGCONT);
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&handled, s) == 1 && ignored(s)) sigdelset(&handled, s);
}

void (*handler_for(int signal))(int) {
  if (signal == SIGTSTP) return stop_by_signal;
  if (signal == SIGCONT) return continue_by_signal;
  return end_by_signal;
}

} // namespace

void ignore_write_signals() {
  pipe_ignored = ignored(SIGPIPE);
  ignore(SIGPIPE);
  ignore(SIGXFSZ);
}

void end_by_broken_pipe() {
  if (pipe_ignored) return;
  leave_terminal();
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
  std::raise(SIGPIPE);
}

bool lacks_utf8_erase() {
#ifdef IUTF8
  termios now;
  return tcgetattr(0, &now) == 0 && (now.c_iflag & IUTF8) == 0;
#else
  return false;
#endif
}

void watch_terminal() {
  choose_handled();
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&handled, s) == 1) catch_signal(s, handler_for(s));
  watching = 1;
  set_utf8_erase();
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

void follow_screen(bool input_is_terminal) {
  if (!ignored(SIGWINCH)) catch_signal(SIGWINCH, resize_by_signal);
  if (input_is_terminal && !watching && !ignored(SIGCONT))
    catch_signal(SIGCONT, continue_by_signal);
}

bool was_resized() {
  bool was = resized != 0;
  resized = 0;
  return was;
}

bool was_continued() {
  bool was = continued != 0;
  continued = 0;
  return was;
}

void leave_terminal() {
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  restore_terminal();
}
