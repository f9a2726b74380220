// The terminal at the POSIX port's input: its erase set to take whole UTF-8
// characters for the run, and put back as found whenever the run stops or
// ends, by a signal too.
#pragma once

// Whether the terminal at input lacks IUTF8, so that the run must set it.
bool lacks_utf8_erase();

// Sets IUTF8 on the terminal for the run, and catches the signals that end
// or stop the run, so that the terminal is left as it was found, and set up
// again on continuing.
void watch_terminal();

// Leaves the terminal as found for good: no handler may set it up again.
void leave_terminal();
