// The numbers' formatting: an integer as %i writes it, a real as %W.Pf does,
// the digits made here and written as a text.
#include "bits.h"
#include "console.h"
#include "open_port.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Whether doubles are computed as doubles, and compared as IEEE 754 has it,
// NaN unordered: everywhere but on the x87, whose registers hold more bits,
// and some of whose emulators compare NaN wrongly (bits.h).
constexpr bool plain_doubles = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

// scaled, from 0 up to below 2^32 - 1, rounded to an integer, half to
// even, which fits 32 bits. Added to 2^52, where a double's last bit is
// worth 1, it is rounded by the addition itself, to nearest, half to even,
// and the integer stands in the sum's low bits. Where a double is computed
// in more bits, the whole part and the rest are both exact, so the rest is
// compared with a half exactly.
std::uint32_t rounded_half_to_even(double scaled) {
  if constexpr (plain_doubles)
    return static_cast<std::uint32_t>(bits_of(scaled + 0x1p52));
  auto whole = static_cast<std::uint32_t>(scaled);
  double rest = scaled - static_cast<double>(whole);
  if (rest > 0.5 || (rest == 0.5 && (whole & 1))) ++whole;
  return whole;
}

// Every number from 00 to 99 as its two digits, to write two at a time.
constexpr auto two_digits = [] {
  std::array<char, 200> digits{};
  for (int k = 0; k < 100; ++k) {
    digits[2 * k] = static_cast<char>('0' + k / 10);
    digits[2 * k + 1] = static_cast<char>('0' + k % 10);
  }
  return digits;
}();

// Writes the two digits of n, below 100, before p; returns the first.
char *pair_before(char *p, std::uint32_t n) {
  p -= 2;
  std::memcpy(p, &two_digits[2 * n], 2);
  return p;
}

// Writes n backwards before p, with a point before its last `decimals`
// digits, 0 to 2, and at least one digit before the point; returns the
// first byte. In 32 bits, which divide by 100 in a few instructions on every
// processor.
char *digits_before(char *p, std::uint32_t n, int decimals) {
  if (decimals == 2) {
    p = pair_before(p, n % 100);
    n /= 100;
  } else if (decimals == 1) {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  if (decimals > 0) *--p = '.';
  for (; n >= 100; n /= 100) p = pair_before(p, n % 100);
  if (n >= 10) return pair_before(p, n);
  *--p = static_cast<char>('0' + n);
  return p;
}

// 10^decimals for the decimals that the digits above are written for.
constexpr double ten_to[] = {1, 10, 100};

// Writes what no digits of ours stand for, before p: an infinity or
// not-a-number as a word, and a value that is 2^32 - 1 or more once scaled,
// or one with more decimals than 2, as printf writes it. Returns the first
// byte.
[[gnu::noinline]] char *unusual_before(char *p, float value, int decimals) {
  if (!is_finite(value)) {
    const char *word = is_nan(value)         ? "nan"
                       : std::signbit(value) ? "-inf"
                                             : "inf";
    p -= std::strlen(word);
    std::memcpy(p, word, std::strlen(word));
    return p;
  }
  char printed[64];
  int n = std::snprintf(printed, sizeof printed, "%.*f", decimals,
                        static_cast<double>(value));
  n = n < 0 ? 0 : n < int{sizeof printed} ? n : int{sizeof printed} - 1;
  p -= n;
  std::memcpy(p, printed, static_cast<std::size_t>(n));
  return p;
}

// Where a number's text is made: backwards from `end`, and readable as far
// as ascii_reach past any byte of it (write_ascii). One for the console,
// which has one thread, so that a number costs no frame of its own and its
// text goes out by a tail call.
struct NumberText {
  char bytes[64 + ascii_reach];
  char *end() { return bytes + 64; }
};
NumberText number;

// Blanks before p, so that at least `width` bytes, and no more than the 64
// of `number`, end at `end`; returns the first. The usual few, for a text of
// up to 8 bytes, stand there already: write_real writes the digits over 8
// blanks.
char *padded(char *p, char *end, int width) {
  std::ptrdiff_t size = width < 64 ? width : 64;
  if (end - p >= size) return p;
  if (size <= 8) return end - size;
  while (end - p < size) *--p = ' ';
  return p;
}

} // namespace

// |value| × 10^decimals is exact in a double: a binary32 significand has 24
// bits, 100 has 7, and 24 + 7 < 53; the range of a double holds any float
// times 100. Rounding the product to an integer, half to even, is then
// exactly the rounding printf makes of the exact value. Where that integer
// fits 32 bits its digits are written here, two at a time; larger values,
// rare in any report, go to printf. Infinities and not-a-number are told by
// their bits (bits.h), or, where doubles are compared as IEEE 754 has it, by
// a product that is not below 2^32 - 1.
void write_real(float value, int width, int decimals) {
  // The number is written backwards from the end of its text, over 8
  // blanks, then any more blanks that align it to the right before it.
  char *end = number.end(), *p;
  std::memcpy(end - 8, "        ", 8);
  double scaled = std::fabs(static_cast<double>(value));
  bool usual = static_cast<unsigned>(decimals) <= 2 &&
               (plain_doubles || is_finite(value)) &&
               (scaled *= ten_to[decimals]) < 4294967295.0;
  if (usual) {
    p = digits_before(end, rounded_half_to_even(scaled), decimals);
    if (std::signbit(value)) *--p = '-';
  } else {
    p = unusual_before(end, value, decimals);
  }
  p = padded(p, end, width);
  write_ascii(p, static_cast<std::size_t>(end - p));
}

void write_integer(long value) {
  char *end = number.end(), *p = end;
  unsigned long magnitude = value < 0 ? 0UL - value : value;
  do *--p = static_cast<char>('0' + magnitude % 10);
  while ((magnitude /= 10) != 0);
  if (value < 0) *--p = '-';
  write_ascii(p, static_cast<std::size_t>(end - p));
}
