// The number is read as an integer D of its leading digits and a power of
// ten, then divided out in big integers: value = N / M exactly, N and M
// integers. The quotient is taken to 24 bits and the remainder decides the
// rounding. Digits past the 120th only matter by being non-zero: a binary32
// halfway point has at most 113 significant digits, so a 121st digit of 1
// in their place puts the number on the same side of every halfway point.
#include "decimal.h"

#include "big.h"
#include "bits.h"

#include <cstdint>

namespace {

constexpr int kept = 120;

struct Digits {
  char d[kept + 1];
  int count = 0;
  long exponent = 0; // the value is 0.d × 10^exponent
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Takes the digits of the whole and fractional parts; false if none.
bool take_digits(const char *&p, Digits &n) {
  bool any = false, point = false, sticky = false;
  for (;; ++p) {
    if (*p == '.' && !point) {
      point = true;
      continue;
    }
    if (!is_digit(*p)) break;
    any = true;
    if (n.count == 0 && *p == '0') {
      if (point && n.exponent > -100000) --n.exponent;
      continue;
    }
    if (n.count < kept)
      n.d[n.count++] = *p;
    else if (*p != '0')
      sticky = true;
    if (!point && n.exponent < 100000) ++n.exponent;
  }
  if (sticky) n.d[n.count++] = '1';
  return any;
}

void take_exponent(const char *&p, Digits &n) {
  const char *q = p + 1;
  bool negative = *q == '-';
  if (*q == '+' || *q == '-') ++q;
  if (!is_digit(*q)) return;
  long e = 0;
  for (; is_digit(*q); ++q)
    if (e < 100000) e = e * 10 + (*q - '0');
  n.exponent += negative ? -e : e;
  p = q;
}

// floor(N / (M·2^shift)) for a quotient below 2^26 (or N·2^-shift / M for
// a negative shift), and how twice the remainder compares with the divisor.
struct Quotient {
  std::uint32_t q;
  int half; // -1, 0, 1: remainder below, at, above half the divisor
};

Quotient divide(const Big &n0, const Big &m0, int shift) {
  Big n = n0, m = m0;
  if (shift < 0)
    big_shift_left(n, -shift);
  else
    big_shift_left(m, shift);
  Big step = m;
  big_shift_left(step, 25);
  std::uint32_t q = 0;
  for (int bit = 25; bit >= 0; --bit) {
    if (big_compare(n, step) >= 0) {
      big_subtract(n, step);
      q |= 1u << bit;
    }
    big_shift_right(step, 1);
  }
  big_shift_left(n, 1);
  return {q, big_compare(n, m)};
}

// 0.digits × 10^exponent, positive, to binary32.
std::uint32_t to_bits(const Digits &n) {
  if (n.count == 0 || n.exponent < -45) return 0; // below 2^-150: zero
  if (n.exponent > 39) return 0x7F800000u;        // above 10^39: infinite
  Big num, den;
  big_set(num, 0);
  for (int k = 0; k < n.count; ++k)
    big_multiply_add(num, 10, static_cast<std::uint32_t>(n.d[k] - '0'));
  big_set(den, 1);
  long power = n.exponent - n.count;
  if (power >= 0)
    big_scale_ten(num, static_cast<int>(power));
  else
    big_scale_ten(den, static_cast<int>(-power));
  // The value is q·2^e2 and a remainder, q of 24 bits, or fewer for a
  // subnormal, whose exponent cannot go below -149.
  int e2 = big_length(num) - big_length(den) - 24;
  if (e2 < -149) e2 = -149;
  Quotient r = divide(num, den, e2);
  if (r.q >= 1u << 24) r = divide(num, den, ++e2);
  if (r.q < 1u << 23 && e2 > -149) r = divide(num, den, e2 = -149);
  std::uint32_t q = r.q;
  if (r.half > 0 || (r.half == 0 && (q & 1))) ++q;
  if (q == 1u << 24) {
    q >>= 1;
    ++e2;
  }
  if (q < 1u << 23) return q; // a subnormal
  if (e2 + 23 > 127) return 0x7F800000u;
  return static_cast<std::uint32_t>(e2 + 23 + 127) << 23 | (q & 0x7FFFFF);
}

} // namespace

float decimal_to_float(const char *text, const char **end) {
  const char *p = text;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  Digits n;
  if (!take_digits(p, n)) {
    *end = text;
    return 0.0f;
  }
  if (*p == 'e' || *p == 'E') take_exponent(p, n);
  *end = p;
  return float_of(to_bits(n) | (negative ? 0x80000000u : 0));
}
