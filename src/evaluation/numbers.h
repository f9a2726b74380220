// The extended arithmetic of finite nonzero numbers, inline: the score's
// usual case, and the core of every operation of extended.h, which adds
// zeros, infinities and NaNs around it. Each result is formed in two words,
// exactly or near enough that what is left out cannot change its rounding,
// and then rounded once to a 64-bit significand.
#pragma once

#include "bits.h"

#include <bit>
#include <cstdint>

// What an extended value is. A finite nonzero number is 0, so that the
// common case, two such numbers, is found by testing the two kinds ored
// together against 0 once.
enum class Kind : std::uint8_t { finite_nonzero, zero, infinity, nan };

// An extended value: a sign, and for a finite nonzero number a significand
// whose top bit is set, so that the value is m * 2^(e - 63).
struct extended {
  std::uint64_t m; // significand of a finite nonzero number; 0 otherwise
  std::int32_t e;  // exponent of m's top bit
  Kind kind;       // zero, a finite nonzero number, an infinity or a NaN
  bool neg;        // sign, of zeros and infinities too
};

namespace numbers {

constexpr std::uint64_t top = 1ULL << 63;

// Whether a binary32 is a normal number: neither zero nor subnormal,
// infinite nor NaN.
inline bool normal(std::uint32_t bits) {
  return ((bits >> 23) & 0xff) - 1 < 0xfe;
}

// Whether a binary32 is a normal number of sign +: its bits lie from those
// of the least normal number up to those of the infinity.
inline bool positive_normal(std::uint32_t bits) {
  return bits - 0x00800000u < 0x7f000000u;
}

// A normal binary32, exactly: its hidden bit set on top of its fraction.
// Shifted 40 places up, the exponent and sign bits fall off the top but for
// the exponent's last, which stands where the hidden bit is set anyway.
inline extended widen(std::uint32_t bits) {
  auto field = static_cast<std::int32_t>((bits >> 23) & 0xff);
  return {(static_cast<std::uint64_t>(bits) | 0x800000) << 40, field - 127,
          Kind::finite_nonzero, (bits >> 31) != 0};
}

// Shifts the two words hi, lo one place up: the carry out of lo, as the
// processor's own addition gives it, goes into hi.
inline void shift_up(std::uint64_t &hi, std::uint64_t &lo) {
  bool carry = __builtin_add_overflow(lo, lo, &lo);
  hi = hi + hi + carry;
}

// The number whose top 64 bits are m, the first of them of exponent e, and
// whose next 64 are f, rounded to nearest, ties to even: up when f is above
// a half, or is a half and m is odd. Most often f is below a half, or 0 for
// an exact result: one test of its top bit settles that.
inline extended rounded(bool neg, std::int32_t e, std::uint64_t m,
                        std::uint64_t f) {
  if ((f & top) && ((f << 1) | (m & 1)) != 0 && ++m == 0) {
    m = top;
    ++e;
  }
  return {m, e, Kind::finite_nonzero, neg};
}

// |a| + |b|, of a's sign, where |b| is hi beside a.m and lo the 64 bits
// below them. A carry out of the top gives one more bit in front; lo's last
// bit is 0 then (b moved at most 63 places), and nothing falls off.
inline extended magnitude_sum(extended a, std::uint64_t hi, std::uint64_t lo) {
  std::uint64_t m = a.m + hi;
  if (m < hi) {
    lo = (m << 63) | (lo >> 1);
    m = top | (m >> 1);
    ++a.e;
  }
  return rounded(a.neg, a.e, m, lo);
}

// |a| - |b|, of a's sign, with |b| as for magnitude_sum and a's exponent at
// least b's. Only at equal exponents can b be the larger: the difference
// then changes sign, and is exact. It is shifted up until its top bit is
// set. An exact cancellation is +0, as rounding to nearest makes it: the
// one result of these functions that is no number.
inline extended magnitude_difference(extended a, std::uint64_t hi,
                                     std::uint64_t lo) {
  // The borrow out of the low words, as the processor's own subtraction
  // gives it.
  bool borrow = __builtin_sub_overflow(std::uint64_t{0}, lo, &lo);
  std::uint64_t m = a.m - hi - borrow;
  if (m > a.m) {
    m = 0 - m;
    a.neg = !a.neg;
  }
  if (m == 0) {
    if (lo == 0) return {0, 0, Kind::zero, false};
    m = lo;
    lo = 0;
    a.e -= 64;
  }
  if (m & top) return rounded(a.neg, a.e, m, lo); // nothing cancelled
  if (m & (top >> 1)) { // one bit cancelled, as when b is near half of a
    shift_up(m, lo);
    return rounded(a.neg, a.e - 1, m, lo);
  }
  int shift = std::countl_zero(m);
  m = (m << shift) | ((lo >> 1) >> (63 - shift));
  return rounded(a.neg, a.e - shift, m, lo << shift);
}

// a + b, a's exponent at least b's and at most 63 above it: b's significand
// moves d places down, into two words.
inline extended add_near(extended a, extended b, std::uint32_t d) {
  std::uint64_t hi = b.m >> d, lo = (b.m << 1) << (63 - d);
  return a.neg == b.neg ? magnitude_sum(a, hi, lo)
                        : magnitude_difference(a, hi, lo);
}

// a + b, a's exponent 64 or more above b's.
// More than 65 places down, b is less than half of a's last place and of
// the last place below a, so the result rounds back to a. At 65 places the
// bit that falls off is kept as lo's last bit, a sticky bit: it stands far
// below the rounding point, even after a one-bit normalization.
inline extended add_far(extended a, extended b, std::uint32_t d) {
  if (d > 65) return a;
  std::uint64_t lo = d == 64 ? b.m : (b.m >> 1) | (b.m & 1);
  return a.neg == b.neg ? magnitude_sum(a, 0, lo)
                        : magnitude_difference(a, 0, lo);
}

// a + b, a's exponent at least b's.
[[gnu::always_inline]] inline extended add_ordered(extended a, extended b) {
  auto d = static_cast<std::uint32_t>(a.e - b.e);
  return d < 64 ? add_near(a, b, d) : add_far(a, b, d);
}

// a + b. The operand of the larger exponent comes first: each order has its
// own copy of the addition, so that no registers are swapped. Always in
// line: the score takes five additions, more than the compiler would put in
// line by itself, and a call would cost as much as an addition.
[[gnu::always_inline]] inline extended add(extended a, extended b) {
  return a.e < b.e ? add_ordered(b, a) : add_ordered(a, b);
}

// a - b.
inline extended sub(extended a, extended b) {
  b.neg = !b.neg;
  return numbers::add(a, b);
}

// a / 4, which is exact.
inline extended quarter(extended a) {
  a.e -= 2;
  return a;
}

// a / 5: m * 2^64 / 5 in two words. 2^64 leaves 1 over a multiple of 5, so
// the low word of r * 2^64 / 5 is r times (2^64 - 1) / 5, with r / 5 over.
// Shifted up 2 or 3 places, that low word is 0 or one of 0x3333...30,
// 0x6666...6x, 0x9999...98, 0xcccc...cx: never within 8 of a half, so the
// r / 5 left over cannot change the rounding.
inline extended fifth(extended a) {
  std::uint64_t hi = a.m / 5, r = a.m % 5;
  std::uint64_t lo = r * 0x3333333333333333ULL;
  // m / 5 is near 2^61: its top bit is 2 or 3 places down.
  std::uint64_t m = (hi << 2) | (lo >> 62);
  lo <<= 2;
  if (!(m & top)) {
    m = (m << 1) | (lo >> 63);
    lo <<= 1;
    --a.e;
  }
  return rounded(a.neg, a.e - 2, m, lo);
}

// The 128-bit product of two 64-bit words: in one multiplication where the
// compiler has 128-bit integers, else from four 32-bit by 32-bit ones.
struct wide {
  std::uint64_t hi, lo;
};

inline wide product(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
  __extension__ typedef unsigned __int128 u128;
  u128 p = static_cast<u128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  std::uint64_t a1 = a >> 32, a0 = a & 0xffffffff;
  std::uint64_t b1 = b >> 32, b0 = b & 0xffffffff;
  std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  std::uint64_t mid = (p00 >> 32) + (p01 & 0xffffffff) + (p10 & 0xffffffff);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32),
          (mid << 32) | (p00 & 0xffffffff)};
#endif
}

// a * b. Both significands are at least 2^63, so the product is at most one
// bit short of 128.
inline extended mul(extended a, extended b) {
  wide p = product(a.m, b.m);
  std::int32_t e = a.e + b.e + 1;
  if (!(p.hi & top)) {
    shift_up(p.hi, p.lo);
    --e;
  }
  return rounded(a.neg != b.neg, e, p.hi, p.lo);
}

// The number m * 2^(e - 63), of sign bit `sign`, rounded to a binary32 that
// is no normal number: infinite, subnormal or zero. Out of line: no usual
// score comes here.
[[gnu::noinline]] inline float narrow_beyond(std::uint64_t m, std::int32_t e,
                                             std::uint32_t sign) {
  if (e > 127) return float_of(sign | 0x7f800000u);
  if (e < -150) return float_of(sign);
  // A subnormal result keeps the bits down to 2^-149; rounding up from the
  // greatest subnormal carries into the least normal's field.
  int drop = 40 + (-126 - e);
  std::uint64_t kept = drop == 64 ? 0 : m >> drop;
  std::uint64_t rest = drop == 64 ? m : m & ((1ULL << drop) - 1);
  std::uint64_t half = 1ULL << (drop - 1);
  auto bits = static_cast<std::uint32_t>(kept);
  if (rest > half || (rest == half && (kept & 1))) ++bits;
  return float_of(sign | bits);
}

// a rounded to binary32. A normal result keeps 24 bits; the field below
// them holds the exponent less one, so that the hidden bit carries it up to
// its value and a rounding carry out of 2^128 gives the infinity. Results
// beyond the normal range go to narrow_beyond.
inline float narrow(extended a) {
  std::uint32_t sign = a.neg ? 0x80000000u : 0;
  if (a.e < -126 || a.e > 127) return narrow_beyond(a.m, a.e, sign);
  // Up when the 40 bits dropped are above a half, or are a half and the
  // last bit kept is odd.
  constexpr std::uint64_t half = 1ULL << 39;
  std::uint32_t bits = (static_cast<std::uint32_t>(a.e + 126) << 23) +
                       static_cast<std::uint32_t>(a.m >> 40);
  if ((a.m & half) && (a.m & (2 * half | (half - 1))) != 0) ++bits;
  return float_of(sign | bits);
}

} // namespace numbers
