// The terminal at the POSIX port: at its input, its erase set to take whole
// UTF-8 characters for the run, and put back as found whenever the run stops
// or ends, by a signal too; at its output, the resizes and the continues
// that what is shown must follow; and the signals that a failed write would
// raise.
#pragma once

// Ignores SIGPIPE and SIGXFSZ for the run, so that a write to a reader that
// has gone, or past the limit on a file's size, fails with an error that
// the writer sees, rather than ending the run unseen.
void ignore_write_signals();

// A write found its reader gone. Unless the caller had SIGPIPE ignored, the
// run ends quietly by SIGPIPE, as it would have without ignoring it, the
// terminal put back first. Returns where the caller had it ignored: the
// failure is then a write error like any other.
void end_by_broken_pipe();

// Whether the terminal at input lacks IUTF8, so that the run must set it.
bool lacks_utf8_erase();

// Sets IUTF8 on the terminal for the run, and catches the signals that end
// or stop the run, so that the terminal is put back, and set up again on
// continuing. A signal that the caller had ignored stays ignored.
void watch_terminal();

// Puts the terminal back for good: no handler may set it up again.
void leave_terminal();

// Catches the resizes of the terminal at the output and, where the input is
// typed at it too, the continues in the foreground; a signal that the
// caller ignored is left alone. Called after watch_terminal, if at all.
void follow_screen(bool input_is_terminal);

// Whether the terminal was resized since the last call.
bool was_resized();

// Whether the run was continued in the foreground since the last call.
bool was_continued();
