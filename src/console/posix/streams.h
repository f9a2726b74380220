// What the POSIX port learns of its streams: their character sets and the
// terminal's width.
#pragma once

#include "console.h"
#include "port.h"

// Sets the character sets of `port`, the terminal's width and whether it
// echoes: a stream at a terminal is in the locale's set, a redirected one in
// `redirected`.
void describe_streams(Port &port, bool input_is_terminal,
                      bool output_is_terminal, Encoding redirected);

// The columns of the terminal at the output as they are now; 0 where they
// cannot be had.
int terminal_columns();
