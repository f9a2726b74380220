// The numbers' formatting: an integer as %i writes it, a real as %W.Pf does,
// the digits made here and written as a text.
#include "bits.h"
#include "console.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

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
// here; larger values go to printf. Infinities and not-a-number are told by
// their bits (bits.h).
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
  write_text({end - size, static_cast<std::size_t>(size)});
}

void write_integer(long value) {
  char digits[24];
  char *p = digits + sizeof digits;
  unsigned long magnitude = value < 0 ? 0UL - value : value;
  do *--p = static_cast<char>('0' + magnitude % 10);
  while ((magnitude /= 10) != 0);
  if (value < 0) *--p = '-';
  write_text({p, static_cast<std::size_t>(digits + sizeof digits - p)});
}
