// Output: a buffer that goes out when a read has to wait, when it is full and
// at the end of the run, so that a piped run costs a handful of writes.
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

// A terminal shows UTF-8: every byte from 0x80 up becomes its character.
// Kept out of line so that write_text's usual path, one copy into the
// buffer, stays a few instructions with no frame of its own.
[[gnu::noinline]] void put_utf8(const char *text, std::size_t size) {
  while (size > 0) {
    std::size_t plain = 0;
    while (plain < size && static_cast<unsigned char>(text[plain]) < 0x80)
      ++plain;
    put(text, plain);
    text += plain;
    size -= plain;
    if (size == 0) break;
    char character[3];
    put(character, cp850_to_utf8(static_cast<unsigned char>(*text), character));
    ++text;
    --size;
  }
}

} // namespace

void reset_output() {
  used = 0;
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
  if (open_port.utf8_output)
    put_utf8(text.data(), text.size());
  else
    put(text.data(), text.size());
}

namespace {

// Puts `text` right-aligned in `width`; `text` ends at `end` and has room
// for the blanks before it, back to `room`.
void put_aligned(char *room, char *text, char *end, int width) {
  while (text > room && end - text < width) *--text = ' ';
  put(text, static_cast<std::size_t>(end - text));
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
  put(p, digits + sizeof digits - p);
}
