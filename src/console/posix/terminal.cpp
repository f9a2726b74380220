// The terminal at the POSIX port: the settings the run changes at its input
// (ICANON and ECHO off for its own line editing, or IUTF8 for the
// terminal's), the signals that stop or end the run, and those settings put
// back as found; the resizes and continues that the screen must follow. The
// run puts back only what it changed: whatever else changes meanwhile, by
// the operator or by another process, stays as they left it. Every call on
// the terminal is made again when a signal interrupts it.
#include "terminal.h"

#include "descriptors.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool pipe_ignored; // whether the caller had SIGPIPE ignored
Keyboard keyboard; // what the run does with the terminal at input
sigset_t handled;  // the signals the run catches, none while another runs
volatile std::sig_atomic_t watching;  // the settings are the run's to set
volatile std::sig_atomic_t resized;   // the width may have changed
volatile std::sig_atomic_t continued; // continued in the foreground

// What the run changes: flags of c_iflag that it sets, flags of c_lflag
// that it clears, and, for its own editing, reads that return each key as
// it comes (VMIN 1, VTIME 0).
tcflag_t set_input_flags, cleared_local_flags;
bool key_reads;

// The terminal has the run's settings, and `found` has those fields as the
// run found them when it last set them; its other fields do not count.
volatile std::sig_atomic_t changed;
termios found;

// The editing keys of the settings found, then the keys that signal; -1
// for one that is disabled, or that the system does not have (-1 here).
#ifndef VWERASE
#define VWERASE -1
#endif
volatile std::sig_atomic_t keys[7];
const int key_names[7] = {VERASE, VKILL, VWERASE, VEOF, VINTR, VQUIT, VSUSP};
// The terminal would echo a control character as ^ and its letter.
volatile std::sig_atomic_t echoes_controls;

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

bool get_settings(termios &t) {
  return uninterrupted([&] { return tcgetattr(0, &t); }) == 0;
}

// Where the C library's termios begins with the kernel's own (the flags,
// the line discipline, then the keys), Linux takes the settings straight:
// the library's tcsetattr reads them before and after, to check changes of
// the speed and the character size that the run never makes. Elsewhere the
// library's call.
#if defined(__linux__) && defined(TCSETS) &&                                   \
    (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) ||       \
     defined(__arm__) || defined(__s390x__) || defined(__riscv))
#define SET_SETTINGS_BY_TCSETS 1
static_assert(offsetof(termios, c_line) == 4 * sizeof(tcflag_t) &&
                  offsetof(termios, c_cc) == 4 * sizeof(tcflag_t) + 1,
              "the kernel's layout of the settings");
#endif
bool set_settings(const termios &t) {
#ifdef SET_SETTINGS_BY_TCSETS
  return uninterrupted([&] { return ioctl(0, TCSETS, &t); }) == 0;
#else
  return uninterrupted([&] { return tcsetattr(0, TCSANOW, &t); }) == 0;
#endif
}

termios for_run(termios t) {
  t.c_iflag |= set_input_flags;
  t.c_lflag &= ~cleared_local_flags;
  if (key_reads) {
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
  }
  return t;
}

// `to` with the fields that the run changes taken from `from`.
termios with_fields_of(termios to, const termios &from) {
  to.c_iflag =
      (to.c_iflag & ~set_input_flags) | (from.c_iflag & set_input_flags);
  to.c_lflag = (to.c_lflag & ~cleared_local_flags) |
               (from.c_lflag & cleared_local_flags);
  if (key_reads) {
    to.c_cc[VMIN] = from.c_cc[VMIN];
    to.c_cc[VTIME] = from.c_cc[VTIME];
  }
  return to;
}

bool same_fields(const termios &a, const termios &b) {
  return ((a.c_iflag ^ b.c_iflag) & set_input_flags) == 0 &&
         ((a.c_lflag ^ b.c_lflag) & cleared_local_flags) == 0 &&
         (!key_reads ||
          (a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME]));
}

// Gives the terminal the run's settings, and keeps how it had them. A field
// that still has the run's value, after a stop that the run did not catch,
// was the run's: what was found for it stays. A terminal that has them all
// already is left alone. False where the terminal does not have them.
// Called from signal handlers too.
bool set_terminal() {
  termios now;
  if (!get_settings(now)) return false;
  termios run = for_run(now);
  if (!same_fields(now, run)) {
    termios was = changed ? found : now;
    tcflag_t input = (now.c_iflag ^ run.c_iflag) & set_input_flags;
    tcflag_t local = (now.c_lflag ^ run.c_lflag) & cleared_local_flags;
    was.c_iflag = (was.c_iflag & ~input) | (now.c_iflag & input);
    was.c_lflag = (was.c_lflag & ~local) | (now.c_lflag & local);
    if (key_reads && now.c_cc[VMIN] != run.c_cc[VMIN])
      was.c_cc[VMIN] = now.c_cc[VMIN];
    if (key_reads && now.c_cc[VTIME] != run.c_cc[VTIME])
      was.c_cc[VTIME] = now.c_cc[VTIME];
    if (!set_settings(run)) return false;
    found = was;
    changed = 1;
  }
  const termios &named = changed ? found : now;
  for (int k = 0; k < 7; ++k) {
    cc_t key = key_names[k] < 0 ? _POSIX_VDISABLE : named.c_cc[key_names[k]];
    keys[k] = key == _POSIX_VDISABLE ? -1 : key;
  }
  echoes_controls = (named.c_lflag & ECHO) != 0 && (now.c_lflag & ECHOCTL) != 0;
  return true;
}

// With the terminal's echo off for the run's own editing, the key that
// signals `signal` is shown as the terminal would have shown it, where it
// has one (readline does the same). Called from signal handlers.
void show_signal_key(int signal) {
  if (signal != SIGINT && signal != SIGQUIT && signal != SIGTSTP) return;
  int key = keys[signal == SIGINT ? 4 : signal == SIGQUIT ? 5 : 6];
  if (!cleared_local_flags || !changed || !echoes_controls || key < 0) return;
  char shown[2] = {'^', static_cast<char>(key ^ 0x40)};
  std::size_t size = 2;
  if (key >= 0x20 && key != 0x7F) {
    shown[0] = static_cast<char>(key);
    size = 1;
  }
  uninterrupted([&] { return write(1, shown, size); });
}

// Puts back what the run changed, as it was found, leaving every other
// setting as it is now. Called from signal handlers too.
void restore_terminal() {
  termios now;
  if (changed && get_settings(now)) {
    termios back = with_fields_of(now, found);
    if (!same_fields(back, now)) set_settings(back);
  }
  changed = 0;
}

// What was typed and not read goes, rather than to the shell.
void discard_typed_ahead() {
  uninterrupted([] { return tcflush(0, TCIFLUSH); });
}

// A background process that sets its terminal is stopped for it; the
// terminal is then left to whoever has it in front.
bool in_background() {
  pid_t front = uninterrupted([] { return tcgetpgrp(0); });
  return front >= 0 && front != getpgrp();
}

// Catches `signal` with `handler`, unless the caller had it ignored: then it
// is put back to SIG_IGN, blocked meanwhile, so that none slips through. A
// stop and a continue interrupt a wait for the keyboard, so that the
// question can be asked again; the other signals let it go on. False where
// the signal stays ignored.
bool catch_signal(int signal, void (*handler)(int)) {
  struct sigaction action {
  }, was{};
  action.sa_handler = handler;
  action.sa_mask = handled;
  action.sa_flags = signal == SIGTSTP || signal == SIGCONT ? 0 : SA_RESTART;
  if (sigaction(signal, &action, &was) != 0) return false;
  if (was.sa_handler != SIG_IGN) return true;
  sigaction(signal, &was, nullptr);
  return false;
}

// A signal that ends the run puts the terminal back, then ends it as it
// would have without this handler: the exit status still names it.
void end_by_signal(int signal) {
  if (!in_background()) {
    show_signal_key(signal);
    restore_terminal();
    discard_typed_ahead();
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal); // delivered once this handler returns
}

// Ctrl-Z: the terminal goes back, then the run stops as it would without
// this handler. A stop that is not carried out (the process group is
// orphaned) returns at once, and the run takes up the terminal again.
void stop_by_signal(int) {
  int saved = errno;
  if (!in_background()) {
    show_signal_key(SIGTSTP);
    restore_terminal();
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  std::signal(SIGTSTP, SIG_DFL);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  catch_signal(SIGTSTP, stop_by_signal);
  if (!in_background()) set_terminal();
  errno = saved;
}

void resize_by_signal(int) {
  resized = 1;
}

// After any stop, caught or not (SIGSTOP, SIGTTIN), the shell may have put
// back its own settings: the run's are set again. Back in the foreground,
// the question is to be asked again.
void continue_by_signal(int) {
  int saved = errno;
  if (!in_background()) {
    if (watching) set_terminal();
    continued = 1;
  }
  errno = saved;
}

void (*handler_for(int signal))(int) {
  if (signal == SIGTSTP) return stop_by_signal;
  if (signal == SIGCONT) return continue_by_signal;
  if (signal == SIGWINCH) return resize_by_signal;
  return end_by_signal;
}

// The signals to catch: where the run sets the terminal, those that end or
// stop it; where the input is typed at the screen, the continues; at a
// screen, the resizes.
void choose_handled(bool sets, bool typed_at_screen, bool screen) {
  sigemptyset(&handled);
  if (sets) {
    for (int s : ending) sigaddset(&handled, s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&handled, s);
    sigaddset(&handled, SIGTSTP);
  }
  if (sets || typed_at_screen) sigaddset(&handled, SIGCONT);
  if (screen) sigaddset(&handled, SIGWINCH);
}

} // namespace

void ignore_write_signals() {
  struct sigaction ignore {
  }, was{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &was);
  pipe_ignored = was.sa_handler == SIG_IGN;
  sigaction(SIGXFSZ, &ignore, nullptr);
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
  return get_settings(now) && (now.c_iflag & IUTF8) == 0;
#else
  return false;
#endif
}

bool watch_terminals(Keyboard input, bool screen) {
  keyboard = input;
  if (input == Keyboard::own_editing) {
    cleared_local_flags = ICANON | ECHO;
    key_reads = true;
  }
#ifdef IUTF8
  if (input == Keyboard::utf8_erase) set_input_flags = IUTF8;
#endif
  bool sets = input == Keyboard::own_editing || input == Keyboard::utf8_erase;
  choose_handled(sets, input != Keyboard::none && screen, screen);
  if (!sets && !screen) return true;
  sigset_t mask;
  sigprocmask(SIG_BLOCK, &handled, &mask);
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&handled, s) == 1 && !catch_signal(s, handler_for(s)))
      sigdelset(&handled, s);
  watching = sets;
  bool editing = !sets || set_terminal() || input != Keyboard::own_editing;
  if (!editing) {
    // The terminal keeps its own editing, and the run changes nothing.
    watching = 0;
    cleared_local_flags = 0;
    key_reads = false;
    keyboard = Keyboard::as_found;
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  return editing;
}

EditKeys edit_keys() {
  return {keys[0], keys[1], keys[2], keys[3]};
}

void leave_terminal() {
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  if (keyboard == Keyboard::none || in_background()) return;
  restore_terminal();
  discard_typed_ahead();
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

// SIGCONT is let in only within the wait itself (pselect), so that a
// continue that comes after the caller last looked at the flag, and before
// the wait begins, ends the wait instead of finding it not yet begun.
bool wait_for_keys() {
  if (sigismember(&handled, SIGCONT) != 1) return true;
  sigset_t cont, was;
  sigemptyset(&cont);
  sigaddset(&cont, SIGCONT);
  sigprocmask(SIG_BLOCK, &cont, &was);
  bool ready = false;
  if (!continued) {
    fd_set input;
    FD_ZERO(&input);
    FD_SET(0, &input);
    ready = pselect(1, &input, nullptr, nullptr, nullptr, &was) >= 0 ||
            errno != EINTR;
  }
  sigprocmask(SIG_SETMASK, &was, nullptr);
  return ready;
}
