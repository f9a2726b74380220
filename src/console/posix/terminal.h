// The terminal at the POSIX port: at its input, its erase set to take whole
// UTF-8 characters for the run, and put back as found whenever the run stops
// or ends, by a signal too; at its output, the resizes and the continues
// that what is shown must follow.
#pragma once

// Whether the terminal at input lacks IUTF8, so that the run must set it.
bool lacks_utf8_erase();

// Sets IUTF8 on the terminal for the run, and catches the signals that end
// or stop the run, so that the terminal is left as it was found, and set up
// again on continuing.
void watch_terminal();

// Leaves the terminal as found for good: no handler may set it up again.
void leave_terminal();

// Catches the resizes of the terminal at the output and, with `typed` (the
// input is typed at it), the continues in the foreground; a signal that the
// caller ignored is left alone. Called after watch_terminal, if at all.
void follow_screen(bool typed);

// Whether the terminal was resized since the last call.
bool take_resize();

// Whether the run was continued in the foreground since the last call.
bool take_continue();
