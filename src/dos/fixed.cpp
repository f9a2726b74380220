// The value is m·2^e with m an integer of 53 bits: m·10^P·2^e is then
// rounded to an integer in big integers, and its digits are written with a
// point before the last P.
#include "fixed.h"

#include "big.h"
#include "bits.h"

#include <cstdint>
#include <cstring>

namespace {

// The digits of b, most significant first, into `digits`; their count.
int decimal_digits(Big b, char *digits) {
  char reversed[400];
  int n = 0;
  do {
    std::uint32_t four = big_divide_small(b, 10000);
    for (int k = 0; k < 4; ++k, four /= 10)
      reversed[n++] = static_cast<char>('0' + four % 10);
  } while (b.n > 0);
  while (n > 1 && reversed[n - 1] == '0') --n;
  for (int k = 0; k < n; ++k) digits[k] = reversed[n - 1 - k];
  return n;
}

// |value| × 10^decimals, rounded half to even to an integer.
Big scaled(std::uint64_t bits, int decimals) {
  int field = static_cast<int>(bits >> 52 & 0x7FF);
  std::uint64_t m = bits & 0xFFFFFFFFFFFFFull;
  if (field != 0) m |= 1ull << 52;
  int e = (field != 0 ? field : 1) - 1075;
  Big b;
  big_set(b, static_cast<std::uint32_t>(m >> 32));
  big_shift_left(b, 32);
  big_multiply_add(b, 1, static_cast<std::uint32_t>(m));
  big_scale_ten(b, decimals);
  if (e >= 0) {
    big_shift_left(b, e);
    return b;
  }
  int s = -e;
  bool half = big_bit(b, s - 1), rest = big_any_below(b, s - 1);
  big_shift_right(b, s);
  if (half && (rest || big_bit(b, 0))) big_multiply_add(b, 1, 1);
  return b;
}

void put(char *text, std::size_t size, int &length, char c) {
  if (static_cast<std::size_t>(length) + 1 < size) text[length] = c;
  ++length;
}

} // namespace

int format_fixed(char *text, std::size_t size, double value, int decimals) {
  std::uint64_t bits = bits_of(value);
  if (decimals < 0) decimals = 6;
  if (decimals > most_decimals) decimals = most_decimals;
  int length = 0;
  if (bits >> 63) put(text, size, length, '-');
  bool special = (bits >> 52 & 0x7FF) == 0x7FF;
  char digits[400];
  int n = 0;
  if (special) {
    const char *word = (bits & 0xFFFFFFFFFFFFFull) != 0 ? "nan" : "inf";
    n = 3;
    std::memcpy(digits, word, 3);
  } else {
    n = decimal_digits(scaled(bits, decimals), digits);
  }
  // Zeros in front where the digits are fewer than the places and one.
  int places = special ? 0 : decimals;
  int zeros = places + 1 > n ? places + 1 - n : 0, total = zeros + n;
  for (int k = 0; k < total; ++k) {
    if (places > 0 && k == total - places) put(text, size, length, '.');
    put(text, size, length, k < zeros ? '0' : digits[k - zeros]);
  }
  if (size > 0)
    text[static_cast<std::size_t>(length) < size ? length : size - 1] = '\0';
  return length;
}
