// What the Windows port learns of its streams: their character sets, the
// console's width, and the system's words for what went wrong.
#pragma once

#include "console.h"
#include "port.h"

#include <windows.h>

// Sets the character sets of `port`, the console's width and whether it
// echoes. A console is read and written in UTF-16 by console.cpp, and so is
// code page 850 here; a redirected stream is in `redirected`.
void describe_streams(Port &port, bool input_is_console, bool output_is_console,
                      Encoding redirected);

// The columns that running text is laid out to in the console window as it
// is now.
int console_width();

// The system's words for `error`, in UTF-8 (FormatMessage: in English where
// it has that, else in its own language), or "error N" where it has none.
// The text stays until the next call.
const char *system_reason(DWORD error);
