// What the console's core gives the ports, and the tests, fuzzers and
// benchmarks that open it on memory: the console opened on a port, the
// calls a port makes when its terminal changes or its run ends, and the
// messages, each written once here.
#pragma once

#include "port.h"

// Starts the console on `port`, with empty buffers; where its input is a
// file (Port::input_is_file), reads the file's start. False where that start
// is UTF-16's byte-order mark, which has then been told: the port ends the
// run there, status 2, nothing written to the output, the screen as it was.
bool console_open(const Port &port);

// Writes out the pending output.
void flush_output();

// The terminal that shows the output is now `width` columns wide: running
// text from here on is laid out to that. Nothing changes for a width below
// 1, nor on a port opened without a width, whose output is not laid out.
void resize_output(int width);

// The width that running text is laid out to on a console of `columns`,
// or of 80 where it tells fewer than 2, that moves the cursor to the next
// line as soon as a line's last column is written (DOS's, Windows'): one
// fewer, so that a line that fills the width and then ends leaves no empty
// line after it.
int width_before_wrap(int columns);

// After a stop: the question being answered is written again at the start
// of the cursor's line, cleared first where the terminal takes control
// sequences, and shown. Nothing when redirected.
void ask_again();

// Ends the terminal's line, unless the cursor stands at the start of one, so
// that what follows the run starts on a fresh line. Nothing when redirected.
void end_line();

// What the console tells on standard error, each on a line of its own:
// "hockey: ", the message's text (messages.cpp), and ": " and the reason
// where there is one.
enum class Message {
  write_failed, // a write of the output failed
  read_failed,  // a read of the input failed
  utf16_input,  // the input began with UTF-16's byte-order mark
};

// Tells `message` through the port's write_error, with `reason`, the
// system's words for what went wrong, unless it is null.
void tell(Message message, const char *reason = nullptr);

// A read of the input failed, for `reason` (the system's words, copied):
// the port's read returns 0, so that the input ends there, as at its end,
// and the failure is told by tell_input_fault once the players entered are
// reported.
void input_failed(const char *reason);

// Tells why the input could not be read to its end, where it could not: a
// read failed, or the input began with UTF-16's byte-order mark and so was
// read no further. True if it told: the port then ends the run, status 2.
bool tell_input_fault();

// How many bytes of input the readers have taken so far, for checks that
// follow the input alongside them.
std::size_t input_taken();
