// Unsigned integers of a few hundred bits, for the exact conversions between
// decimal text and binary floating point. Plain 32-bit words, least
// significant first; every step is integer arithmetic, so the results do not
// depend on the floating-point unit.
#pragma once

#include <cstdint>

struct Big {
  static constexpr int size = 40; // 1280 bits
  std::uint32_t w[size];
  int n; // words in use; w[n - 1] != 0 unless n is 0
};

// `b` = value.
void big_set(Big &b, std::uint32_t value);

// b = b * factor + addend.
void big_multiply_add(Big &b, std::uint32_t factor, std::uint32_t addend);

// b = b * 10^power.
void big_scale_ten(Big &b, int power);

// b = b * 2^bits.
void big_shift_left(Big &b, int bits);

// b = b / 2^bits, the bits shifted out dropped.
void big_shift_right(Big &b, int bits);

// Whether bit `k` is set, and whether any bit below `k` is.
bool big_bit(const Big &b, int k);
bool big_any_below(const Big &b, int k);

// The number of bits up to the highest set one; 0 for zero.
int big_length(const Big &b);

// -1, 0 or 1 as a is below, equal to or above b.
int big_compare(const Big &a, const Big &b);

// a = a - b, where b <= a.
void big_subtract(Big &a, const Big &b);

// b = b / divisor (at most 65535); returns the remainder.
std::uint32_t big_divide_small(Big &b, std::uint32_t divisor);
