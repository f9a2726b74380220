// What the POSIX port learns of its streams: their character sets, the
// terminal's width, and how what went wrong is told.
#pragma once

#include "console.h"
#include "port.h"

// Sets the character sets of `port`, the terminal's width and whether it
// echoes: a stream at a terminal (`typed` for the input, `shown` for the
// output) is in the locale's set, a redirected one in `redirected`.
void describe_streams(Port &port, bool typed, bool shown, Encoding redirected);

// The columns of the terminal at the output as they are now; 0 where they
// cannot be had.
int terminal_columns();

// Tells `what` went wrong on a line of standard error, with the reason for
// `error` where it is not 0; a failure to tell it is ignored.
void tell(const char *what, int error);
