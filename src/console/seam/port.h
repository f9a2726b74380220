// What a port supplies to the console's core: the byte streams under the
// console and what the terminal behind them can do, as the record it opens
// the console on (core.h), and the one call that every port defines beside
// console.h's console_start, console_end and write_answer. The standard
// port is the process's own streams; tests and fuzzers plug in memory.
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
  // Once it has returned 0 it is not called again.
  std::size_t (*read)(char *buffer, std::size_t size);
  // Writes all `size` bytes; a port that cannot write ends the run itself.
  void (*write)(const char *bytes, std::size_t size);
  Charset input = Charset::cp850;    // the character set of the input
  Charset output = Charset::cp850;   // the character set of the output
  const SingleByte *table = nullptr; // for a stream in Charset::single_byte
  // The columns of the terminal that shows the output, where running text is
  // laid out; 0 when the output is no terminal, and nothing is laid out.
  int width = 0;
  // The input is typed at that terminal, which echoes each line when the
  // port reads it, not before: an answer read before its question is
  // shown after the question by the core.
  bool echo = false;
  bool control_sequences = false; // that terminal takes control sequences
  // A line that the layout breaks ends with a carriage return for each blank
  // the break left out, one more, and the line feed; a line end of the
  // program's own is the line feed alone. So a terminal that keeps the text
  // can tell the program's lines, blanks and all, from the rows they took.
  bool wraps_marked = false;
  // The input is redirected, and may begin with a byte-order mark, as
  // editors on Windows write one: the core looks for one at its start.
  // UTF-8's is skipped and makes the input UTF-8 whatever the port said;
  // UTF-16's ends the input at once.
  bool look_for_mark = false;
  // That input is a file, whose reads never wait for a writer: its start is
  // read as the console opens, so that a file in UTF-16 is refused before
  // anything is written or cleared. Input that may wait, such as a pipe, is
  // first read where the dialogue waits for it, after the first question
  // has gone out for a writer that waits to see it.
  bool input_is_file = false;
  // The input is typed at a DOS or Windows console, where Ctrl-Z at the
  // start of a line ends it: a line that begins with 0x1A, or a read of no
  // bytes (FreeDOS), its line end echoed either way.
  bool ctrl_z_ends_input = false;
  // Clears the screen itself, where the port has a way of its own; the
  // writer then sends no control sequence. Null where it has none.
  void (*clear)() = nullptr;
};

// The size of each of the console's two buffers, input and output: the
// port's to choose (HOCKEY_BUFFER_SIZE, set beside the port that needs
// another), since a DOS program has one 64 KiB segment for all.
#ifndef HOCKEY_BUFFER_SIZE
#define HOCKEY_BUFFER_SIZE 65536
#endif
constexpr std::size_t buffer_size = HOCKEY_BUFFER_SIZE;

// The longest word that the layout holds, and so the widest line that it
// lays out: a port whose screens are narrower may choose less
// (HOCKEY_WIDEST_LINE), which changes nothing that it shows.
#ifndef HOCKEY_WIDEST_LINE
#define HOCKEY_WIDEST_LINE 1024
#endif
constexpr std::size_t widest_line = HOCKEY_WIDEST_LINE;

// The layout's quick ways, which a port short of room may go without
// (HOCKEY_FAST_LAYOUT=0, a byte at a time then), and which change nothing
// that it shows: a text that fits whole on the line goes out in one piece,
// any other a word at a time, a word's end looked for a machine word of
// bytes at a time.
#ifndef HOCKEY_FAST_LAYOUT
#define HOCKEY_FAST_LAYOUT 1
#endif
constexpr bool fast_layout = HOCKEY_FAST_LAYOUT;

// Writes one line of a message, `size` bytes that end in a line feed, to
// standard error; a failure to write it is ignored. Every port defines it;
// the core's tell (core.h) is its one caller.
void write_error(const char *bytes, std::size_t size);
