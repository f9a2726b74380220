// Output: a buffer that goes out when a read has to wait, when it is full and
// at the end of the run, so that a piped run costs a handful of writes. On
// the way the text is translated to the output's character set.
#include "console.h"
#include "cp850.h"
#include "streams.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t capacity = 1 << 16;
char out[capacity];
std::size_t used;
bool plain; // code page 850 as it is: redirected output

void put(const char *bytes, std::size_t size) {
  if (size > capacity - used) {
    flush_output();
    if (size > capacity) {
      open_port.write(bytes, size);
      return;
    }
  }
  std::memcpy(out + used, bytes, size);
  used += size;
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

// Puts code page 850 text in the output's character set. Kept out of line
// so that text_out's usual path, one copy into the buffer, stays a few
// instructions with no frame of its own.
[[gnu::noinline]] void text_out_translated(const char *text, std::size_t size) {
  if (open_port.output == Charset::utf8)
    put_utf8(text, size);
  else
    put_single_byte(text, size);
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
  plain = open_port.output == Charset::cp850;
}

void flush_output() {
  if (used > 0) open_port.write(out, used);
  used = 0;
}

void clear_screen() {
  static const char home_and_erase[] = "\033[H\033[2J";
  if (open_port.controls) put(home_and_erase, sizeof home_and_erase - 1);
}

void write_text(std::string_view text) {
  text_out(text.data(), text.size());
}

namespace {

// Puts `text` right-aligned in `width`; `text` ends at `end` and has room
// for the blanks before it, back to `room`.
void put_aligned(char *room, char *text, char *end, int width) {
  while (text > room && end - text < width) *--text = ' ';
  text_out(text, static_cast<std::size_t>(end - text));
}

} // namespace

// |value| × 10^decimals is exact in a double: a binary32 significand has 24
// bits, each × 10 (2 · 5) adds at most 3, and 24 + 2·3 < 53; the range of
// a double holds any float times 100. Rounding the product to an integer,
// half to even, is then exactly the rounding printf makes of the exact
// value. Below 2^53 that integer is held exactly and its digits are written
// here; larger values go to printf.
void write_real(float value, int width, int decimals) {
  char text[64];
  char *end = text + sizeof text, *p = end;
  double scaled = std::fabs(static_cast<double>(value));
  for (int k = 0; k < decimals; ++k) scaled *= 10;
  if (std::isnan(value) || std::isinf(value)) {
    const char *word = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    p -= std::strlen(word);
    std::memcpy(p, word, std::strlen(word));
  } else if (scaled < 0x1p53) {
    auto digits = static_cast<std::uint64_t>(std::nearbyint(scaled));
    int k = 0;
    do {
      *--p = static_cast<char>('0' + digits % 10);
      digits /= 10;
      if (++k == decimals) *--p = '.';
    } while (digits != 0 || k <= decimals);
    if (std::signbit(value)) *--p = '-';
  } else {
    int n = std::snprintf(text, sizeof text, "%.*f", decimals,
                          static_cast<double>(value));
    p = text + sizeof text - n;
    std::memmove(p, text, static_cast<std::size_t>(n));
  }
  put_aligned(text, p, end, width);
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
