// Output: a buffer that goes out when a read has to wait, when it is full and
// at the end of the run, so that a piped run costs a handful of writes. On
// the way the text is translated to the output's character set, and at a
// terminal it is laid out to the screen's width.
#include "console.h"
#include "cp850.h"
#include "open_port.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t capacity = buffer_size;
char out[capacity];
std::size_t used;
bool plain; // code page 850 as it is and nothing laid out: redirected output

// Writes the buffer out.
void drain() {
  if (used > 0) open_port.write(out, used);
  used = 0;
}

// Puts bytes that do not fit in what is left of the buffer: it goes out
// first, and what is larger than all of it goes out directly. Out of line,
// so that put's usual path saves no registers.
[[gnu::noinline]] void put_past_full(const char *bytes, std::size_t size) {
  drain();
  if (size > capacity) {
    open_port.write(bytes, size);
    return;
  }
  std::memcpy(out, bytes, size);
  used = size;
}

void put(const char *bytes, std::size_t size) {
  if (size > capacity - used) return put_past_full(bytes, size);
  // The copy comes last, so that it is a tail call.
  char *to = out + used;
  used += size;
  std::memcpy(to, bytes, size);
}

// UTF-8: every byte from 0x80 up becomes its character.
void put_utf8(const char *text, std::size_t size) {
  while (size > 0) {
    std::size_t ascii = 0;
    while (ascii < size && static_cast<unsigned char>(text[ascii]) < 0x80)
      ++ascii;
    put(text, ascii);
    text += ascii;
    size -= ascii;
    if (size == 0) break;
    char character[3];
    put(character, cp850_to_utf8(static_cast<unsigned char>(*text), character));
    ++text;
    --size;
  }
}

// A single-byte set: every byte from 0x80 up through the port's table.
void put_single_byte(const char *text, std::size_t size) {
  char piece[256];
  while (size > 0) {
    std::size_t n = size < sizeof piece ? size : sizeof piece;
    for (std::size_t k = 0; k < n; ++k) {
      auto b = static_cast<unsigned char>(text[k]);
      piece[k] = b < 0x80 ? text[k] : open_port.table->from_cp850[b - 0x80];
    }
    put(piece, n);
    text += n;
    size -= n;
  }
}

// Puts code page 850 text in the output's character set.
void emit(const char *text, std::size_t size) {
  switch (open_port.output) {
  case Charset::cp850:
    put(text, size);
    break;
  case Charset::utf8:
    put_utf8(text, size);
    break;
  case Charset::single_byte:
    put_single_byte(text, size);
    break;
  }
}

// The terminal's line under the cursor, as far as the writer knows it, and
// the running text not yet shown on it. Columns are characters: one byte of
// code page 850 each, whatever the output's character set.
struct Line {
  std::size_t column; // characters before the cursor on its line
  std::size_t blanks; // blanks after the last word shown, not yet shown
  char word[1024];    // the word being written, not yet shown
  std::size_t size;   // its length
  bool glued;         // the word's start is shown already: the rest follows it
};
Line line;

// Far beyond any screen, and far from overflowing.
constexpr std::size_t far_right = std::size_t{1} << 30;

// The width that lines are laid out to: at most the word buffer's, so that
// a word that fills the buffer is at least as wide as a line, and is placed
// as the whole word would be before the rest of it is seen.
std::size_t layout_width() {
  const auto columns = static_cast<std::size_t>(open_port.width);
  return columns < sizeof line.word ? columns : sizeof line.word;
}

void advance(std::size_t characters) {
  line.column = characters < far_right - line.column ? line.column + characters
                                                     : far_right;
}

void new_line() {
  emit("\n", 1);
  line.column = 0;
}

// A line broken by the layout, not by the program, where `left_out` blanks
// stood.
void wrap_line(std::size_t left_out) {
  if (open_port.wraps_marked)
    for (std::size_t k = 0; k <= left_out; ++k) emit("\r", 1);
  new_line();
}

void put_blanks(std::size_t n) {
  static const char blanks[] = "                ";
  for (std::size_t k; n > 0; n -= k) {
    k = n < sizeof blanks - 1 ? n : sizeof blanks - 1;
    emit(blanks, k);
  }
}

// Shows the pending word with the blanks before it, on the next line where
// they would not fit on this one; a word wider than the screen stands on a
// line of its own. The blanks where a line breaks are not shown.
void place_word() {
  if (line.size == 0) return;
  if (!line.glued) {
    if (line.column > 0 &&
        line.column + line.blanks + line.size > layout_width()) {
      wrap_line(line.blanks);
      line.blanks = 0;
    } else if (line.column == 0 && line.blanks + line.size > layout_width()) {
      line.blanks = 0;
    }
    put_blanks(line.blanks);
    advance(line.blanks);
  }
  emit(line.word, line.size);
  advance(line.size);
  line.blanks = 0;
  line.size = 0;
}

// Shows all that is pending before the output goes out: the word, and the
// blanks after it where they fit.
void settle() {
  place_word();
  line.glued = false;
  if (line.column + line.blanks <= layout_width()) {
    put_blanks(line.blanks);
    advance(line.blanks);
  }
  line.blanks = 0;
}

// Running text: held a word at a time until it is known to fit.
void lay_out(const char *text, std::size_t size) {
  for (std::size_t k = 0; k < size; ++k) {
    char c = text[k];
    if (c == ' ' || c == '\n') {
      place_word();
      line.glued = false;
      if (c == ' ') {
        ++line.blanks;
      } else {
        line.blanks = 0; // blanks at the end of a line are not shown
        new_line();
      }
      continue;
    }
    if (line.size == sizeof line.word) {
      place_word();
      line.glued = true;
    }
    line.word[line.size++] = c;
  }
}

// The question on the screen: what the program has written since a reader
// last began, kept so that it can be asked again after a stop. A longer
// text than any question keeps its start.
struct Question {
  char text[256];
  std::size_t size;
  bool complete; // a reader has begun: the next text asks anew
};
Question question;

// A new question starts a line of its own. The cursor stands elsewhere when
// the answer to the last one was taken from what had been typed ahead, so
// that no echoed line end followed it.
void ask_anew() {
  question.complete = false;
  question.size = 0;
  if (line.column == 0 && line.size == 0) return;
  place_word();
  line.glued = false;
  line.blanks = 0;
  new_line();
}

void note_question(const char *text, std::size_t size) {
  std::size_t room = sizeof question.text - question.size;
  std::size_t n = size < room ? size : room;
  std::memcpy(question.text + question.size, text, n);
  question.size += n;
}

// Kept out of line so that text_out's usual path, one copy into the buffer,
// stays a few instructions with no frame of its own.
[[gnu::noinline]] void text_out_translated(const char *text, std::size_t size) {
  if (open_port.width == 0) {
    emit(text, size);
    return;
  }
  if (question.complete) ask_anew();
  note_question(text, size);
  lay_out(text, size);
}

// Every text, number and blank written goes through here.
void text_out(const char *text, std::size_t size) {
  if (plain)
    put(text, size);
  else
    text_out_translated(text, size);
}

} // namespace

void reset_output() {
  used = 0;
  line.column = line.blanks = line.size = 0;
  line.glued = false;
  question.size = 0;
  question.complete = false;
  plain = open_port.output == Charset::cp850 && open_port.width == 0;
}

void flush_output() {
  if (line.size > 0 || line.blanks > 0) settle();
  drain();
}

void line_started() {
  line.column = 0;
}

void end_line() {
  if (open_port.width == 0) return;
  settle();
  if (line.column > 0) new_line();
}

void start_paragraph() {
  end_line();
}

void answer_begun() {
  question.complete = true;
}

// Wherever the shell left the cursor, the question stands alone on its line.
void ask_again() {
  static const char erase_line[] = "\r\033[K";
  if (open_port.width == 0) return;
  emit(erase_line, open_port.controls ? sizeof erase_line - 1 : 1);
  line.column = line.blanks = line.size = 0;
  line.glued = false;
  lay_out(question.text, question.size);
  flush_output();
}

void clear_screen() {
  static const char home_and_erase[] = "\033[H\033[2J";
  if (open_port.clear) {
    // What was written goes to the screen first, then the screen is blanked.
    settle();
    drain();
    open_port.clear();
    line.column = 0;
    return;
  }
  if (!open_port.controls) return;
  settle();
  put(home_and_erase, sizeof home_and_erase - 1);
  line.column = 0;
}

void write_text(std::string_view text) {
  text_out(text.data(), text.size());
}

namespace {

// Infinities and not-a-number are told by their bits: some x87 emulators
// get NaN comparisons and classification wrong.
std::uint32_t bits_of(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool is_finite(float value) {
  return (bits_of(value) & 0x7F800000u) != 0x7F800000u;
}

bool is_nan(float value) {
  return (bits_of(value) & 0x7FFFFFFFu) > 0x7F800000u;
}

// scaled, from 0 up to below 2^53, rounded to an integer, half to even: its
// whole part and the rest are both exact, so the rest is compared with a
// half exactly.
std::uint64_t rounded_half_to_even(double scaled) {
  auto whole = static_cast<std::int64_t>(scaled);
  double rest = scaled - static_cast<double>(whole);
  if (rest > 0.5 || (rest == 0.5 && (whole & 1))) ++whole;
  return static_cast<std::uint64_t>(whole);
}

// Writes n backwards before p, with a point before its last `decimals`
// digits and at least one digit before the point; returns the first byte.
char *digits_before(char *p, std::uint64_t n, int decimals) {
  for (int k = 0; k < decimals; ++k, n /= 10)
    *--p = static_cast<char>('0' + n % 10);
  if (decimals > 0) *--p = '.';
  do *--p = static_cast<char>('0' + n % 10);
  while ((n /= 10) != 0);
  return p;
}

} // namespace

// |value| × 10^decimals is exact in a double: a binary32 significand has 24
// bits, each × 10 (2 · 5) adds at most 3, and 24 + 2·3 < 53; the range of
// a double holds any float times 100. Rounding the product to an integer,
// half to even, is then exactly the rounding printf makes of the exact
// value. Below 2^53 that integer is held exactly and its digits are written
// here; larger values go to printf.
void write_real(float value, int width, int decimals) {
  // The number is written backwards from the end of a line of blanks, so
  // that the blanks that align it to the right are in place already.
  char text[64];
  std::memset(text, ' ', sizeof text);
  char *end = text + sizeof text, *p = end;
  double scaled = std::fabs(static_cast<double>(value));
  for (int k = 0; k < decimals; ++k) scaled *= 10;
  if (!is_finite(value)) {
    const char *word = is_nan(value)         ? "nan"
                       : std::signbit(value) ? "-inf"
                                             : "inf";
    p -= std::strlen(word);
    std::memcpy(p, word, std::strlen(word));
  } else if (scaled < 0x1p53) {
    p = digits_before(p, rounded_half_to_even(scaled), decimals);
    if (std::signbit(value)) *--p = '-';
  } else {
    char printed[sizeof text];
    int n = std::snprintf(printed, sizeof printed, "%.*f", decimals,
                          static_cast<double>(value));
    n = n < 0 ? 0 : n < int{sizeof printed} ? n : int{sizeof printed} - 1;
    p -= n;
    std::memcpy(p, printed, static_cast<std::size_t>(n));
  }
  std::ptrdiff_t size = end - p, room = sizeof text;
  if (size < width) size = width < room ? width : room;
  text_out(end - size, static_cast<std::size_t>(size));
}

void write_integer(long value) {
  char digits[24];
  char *p = digits + sizeof digits;
  unsigned long magnitude = value < 0 ? 0UL - value : value;
  do *--p = static_cast<char>('0' + magnitude % 10);
  while ((magnitude /= 10) != 0);
  if (value < 0) *--p = '-';
  text_out(p, static_cast<std::size_t>(digits + sizeof digits - p));
}
