// The console: the text screen and the keyboard, as the evaluation sees them.
// Texts are code page 850 bytes; input is read by the rules of each reader.
#pragma once

#include "text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The outcome of a read.
enum class Read {
  ok,      // a value was stored
  refused, // what stands in the input is not such a value
  end,     // the input ended before anything but white space
};

// The character set of a stream that is no terminal.
enum class Encoding {
  cp850,  // code page 850, the program's own: bytes pass as they are
  utf8,   // UTF-8
  locale, // the locale's, as at a terminal
};

// Opens the console on standard input and output; called once, first. A
// stream at a terminal is in the locale's character set, one redirected in
// `redirected`.
void console_start(Encoding redirected = Encoding::cp850);

// Writes out what is pending, ends the line at a terminal, and puts the
// terminal back as it was found. Where the input could not be read to its
// end (a read error, or input in a character set refused), that is told on
// standard error and the run ends here with status 2.
void console_end();

// Writes `text` to standard output as it is, the console unopened: the
// answer to an option. Returns the exit status: 0, or 2 once standard error
// has been told why the output could not be written.
int write_answer(std::string_view text);

// Ends a run that answered an option, or refused an argument, with `status`,
// the console unopened: where the program has a console window of its own,
// which would close with it before the answer could be read, it first waits
// for Enter, as after a dialogue. Returns `status`.
int end_answered(int status);

// Blanks the screen and puts the cursor at the top-left, where there is one.
void clear_screen();

// Writes a text. At a terminal lines are broken at blanks to fit the
// screen's width, and the first text after an answer was read starts a line
// of its own. Redirected output gets it as it is. A fixed text
// (`"..."_text`, text.h) brings its UTF-8 form; any other, such as a name,
// is translated as it is written.
void write_text(const Text &text);
void write_text(std::string_view text);

// Starts a paragraph of running text, such as a report: at a terminal it
// begins on a line of its own. Redirected output gets nothing.
void start_paragraph();

// Writes a signed decimal integer with no padding, as %i does.
void write_integer(long value);

// Writes a real as %W.Pf does for `decimals` P of 0 to 2: fixed point, the
// exact value rounded half to even, blanks on the left up to `width` W, a
// minus sign for a negative value or zero. An infinity is "inf" or "-inf",
// a not-a-number "nan" whatever its sign.
void write_real(float value, int width, int decimals);

// Reads one word into `field` (`size` bytes, zero byte included). A word
// that does not fit, or holds a zero byte, is consumed whole and refused.
Read read_word(char *field, std::size_t size);

// Reads a real, rounded to single precision. A token that is no number is
// refused and left in the input.
Read read_real(float &value);

// Reads a real as read_real does, and refuses one below zero: it is taken,
// `question` is written again and the next is read, until one is not below
// zero (negative zero is not).
Read read_real_not_below_zero(float &value, const Text &question);

// Reads an integer: decimal, octal after 0, hexadecimal after 0x. Values
// beyond 16 bits saturate, so a non-zero integer never reads as zero. A
// token that is no integer is refused and left in the input.
Read read_integer(std::int16_t &value);

// Discards the next word of the input.
void skip_word();
