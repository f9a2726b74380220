// What the Windows port learns of its streams: their character sets, the
// console's width, and how a failed write is told.
#pragma once

#include "console.h"
#include "port.h"

#include <windows.h>

// Sets the character sets of `port`, the console's width and whether it
// echoes. A console (`typed` for the input, `shown` for the output) is read
// and written in UTF-16 by console.cpp, and so is code page 850 here; a
// redirected stream is in `redirected`.
void describe_streams(Port &port, bool typed, bool shown, Encoding redirected);

// The columns that running text is laid out to in the console window as it
// is now.
int console_width();

// Tells on standard error that the input is UTF-16, which the program does
// not read; a failure to tell it is ignored.
void tell_utf16_input();

// Tells on standard error why the output could not be written, `error`
// being the system's error code; a failure to tell it is ignored.
void tell_write_failure(DWORD error);
