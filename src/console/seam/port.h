// The byte streams under the console and what the terminal behind them can
// do. The standard port is the process's own descriptors; tests and fuzzers
// plug in memory.
#pragma once

#include <cstddef>

// How the bytes of a stream stand for characters.
enum class Charset : unsigned char {
  cp850,       // code page 850, the program's own: bytes pass as they are
  utf8,        // UTF-8
  single_byte, // another set of one byte a character, through the port's table
};

// How to translate between code page 850 and a single-byte set, both ways.
// Bytes below 0x80 are written as they are: every such set keeps ASCII's
// printable characters.
struct SingleByte {
  char from_cp850[128]; // the byte of code page 850's 0x80 + k, or '?'
  char to_cp850[256];   // the code page 850 byte of each byte, or unmappable
};

struct Port {
  // Reads at most `size` bytes; returns how many, 0 once input has ended.
  std::size_t (*read)(char *buffer, std::size_t size);
  // Writes all `size` bytes; a port that cannot write ends the run itself.
  void (*write)(const char *bytes, std::size_t size);
  Charset input = Charset::cp850;    // the character set of the input
  Charset output = Charset::cp850;   // the character set of the output
  const SingleByte *table = nullptr; // for a stream in Charset::single_byte
  // The columns of the terminal that shows the output, where running text is
  // laid out; 0 when the output is no terminal, and nothing is laid out.
  int width = 0;
  bool echo = false;     // the input is typed at that terminal, which echoes it
  bool controls = false; // that terminal takes control sequences
  // A line that the layout breaks ends with a carriage return for each blank
  // the break left out, one more, and the line feed; a line end of the
  // program's own is the line feed alone. So a terminal that keeps the text
  // can tell the program's lines, blanks and all, from the rows they took.
  bool wraps_marked = false;
  // The input is redirected, and may begin with a byte-order mark, as
  // editors on Windows write one: UTF-8's is skipped and makes the input
  // UTF-8 whatever the port said; UTF-16's ends the input at once.
  bool marked = false;
  // Clears the screen itself, where the port has a way of its own; the
  // writer then sends no control sequence. Null where it has none.
  void (*clear)() = nullptr;
};

// The size of each of the console's two buffers, input and output: the
// port's to choose, since a DOS program has one 64 KiB segment for all.
#ifndef HOCKEY_BUFFER_SIZE
#define HOCKEY_BUFFER_SIZE 65536
#endif
constexpr std::size_t buffer_size = HOCKEY_BUFFER_SIZE;

// Starts the console on `port`, with empty buffers.
void console_open(const Port &port);

// Writes out the pending output.
void flush_output();

// The terminal that shows the output is now `width` columns wide: running
// text from here on is laid out to that. Nothing changes for a width below
// 1, nor on a port opened without a width, whose output is not laid out.
void resize_output(int width);

// Whether the input began with UTF-16's byte-order mark, and so was read no
// further than that: the port then ends the run with its message.
bool input_in_utf16();

// After a stop: the question being answered is written again at the start
// of the cursor's line, cleared first where the terminal takes control
// sequences, and shown. Nothing when redirected.
void ask_again();

// The terminal has echoed a typed line end: its cursor is at a line's start.
// The readers tell it by the line end they take; a port tells it where the
// line ended by another key (Ctrl-Z then Enter) never reaches them.
void line_started();

// Ends the terminal's line, unless the cursor stands at the start of one, so
// that what follows the run starts on a fresh line. Nothing when redirected.
void end_line();

// How many bytes of input the readers have taken so far, for checks that
// follow the input alongside them.
std::size_t input_taken();
