// What the POSIX port learns of its streams: their character sets and the
// terminal's width.
#pragma once

#include "console.h"
#include "port.h"

// Sets the character sets of `port`, the terminal's width and whether it
// echoes: a stream at a terminal is in the locale's set, a redirected one in
// `redirected`. `columns` is what terminal_columns() said at start.
void describe_streams(Port &port, bool input_is_terminal, int columns,
                      Encoding redirected);

// The columns of the terminal at the output as they are now: 0 where it
// does not tell them, -1 where the output is no terminal. Only a terminal
// answers the question, so the answer also says whether there is one.
int terminal_columns();
