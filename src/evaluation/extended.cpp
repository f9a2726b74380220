// x87 extended arithmetic on 64-bit integers. Each result is formed in two
// words, exactly or near enough that what is left out cannot change its
// rounding, and then rounded once to a 64-bit significand.
#include "extended.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t top = 1ULL << 63;

// A zero, an infinity or a NaN.
extended special(Kind kind, bool neg) {
  return {0, 0, kind, neg};
}

// The number whose top 64 bits are m, the first of them of exponent e, and
// whose next 64 are f, rounded to nearest, ties to even.
extended rounded(bool neg, std::int32_t e, std::uint64_t m, std::uint64_t f) {
  if (f > top || (f == top && (m & 1))) {
    if (++m == 0) {
      m = top;
      ++e;
    }
  }
  return {m, e, Kind::number, neg};
}

// a + b when either is not a finite nonzero number.
extended add_special(extended a, extended b) {
  if (a.kind == Kind::nan || b.kind == Kind::nan)
    return special(Kind::nan, false);
  if (a.kind == Kind::infinity && b.kind == Kind::infinity)
    return a.neg == b.neg ? a : special(Kind::nan, true);
  if (a.kind == Kind::infinity || b.kind == Kind::zero) {
    if (b.kind == Kind::zero && a.kind == Kind::zero)
      return special(Kind::zero, a.neg && b.neg);
    return a;
  }
  return b;
}

// a * b, of sign neg, when either is not a finite nonzero number.
extended mul_special(extended a, extended b, bool neg) {
  if (a.kind == Kind::nan || b.kind == Kind::nan)
    return special(Kind::nan, false);
  if (a.kind == Kind::infinity || b.kind == Kind::infinity) {
    if (a.kind == Kind::zero || b.kind == Kind::zero)
      return special(Kind::nan, true);
    return special(Kind::infinity, neg);
  }
  return special(Kind::zero, neg);
}

// The bits of a binary32, and the binary32 of bits, by memcpy: the C++
// library of the web build has no std::bit_cast.
std::uint32_t bits_of(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float float_of(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// True unless a and b are both finite nonzero numbers.
bool either_special(extended a, extended b) {
  return (static_cast<unsigned>(a.kind) | static_cast<unsigned>(b.kind)) != 0;
}

} // namespace

extended widen(float f) {
  auto bits = bits_of(f);
  bool neg = bits >> 31;
  std::int32_t field = (bits >> 23) & 0xff;
  std::uint64_t fraction = bits & 0x7fffff;
  if (field == 0xff) return special(fraction ? Kind::nan : Kind::infinity, neg);
  if (field == 0) {
    if (fraction == 0) return special(Kind::zero, neg);
    int shift = std::countl_zero(fraction);
    return {fraction << shift, 63 - shift - 149, Kind::number, neg};
  }
  return {(fraction | 0x800000) << 40, field - 127, Kind::number, neg};
}

extended add(extended a, extended b) {
  if (either_special(a, b)) return add_special(a, b);
  if (a.e < b.e || (a.e == b.e && a.m < b.m)) {
    extended c = a;
    a = b;
    b = c;
  }
  // b aligned to a: hi holds its bits beside a.m, lo the 64 below them.
  // More than 65 places down, b is less than half of a's last place and of
  // the last place below a, so the result rounds back to a. At 65 places the
  // bit that falls off is kept as lo's last bit, a sticky bit: it stands far
  // below the rounding point, even after a one-bit normalization.
  auto d = static_cast<std::uint32_t>(a.e - b.e);
  if (d > 65) return a;
  std::uint64_t hi = 0, lo = 0;
  if (d == 0) {
    hi = b.m;
  } else if (d < 64) {
    hi = b.m >> d;
    lo = b.m << (64 - d);
  } else if (d == 64) {
    lo = b.m;
  } else {
    lo = (b.m >> 1) | (b.m & 1);
  }
  std::uint64_t m;
  if (a.neg == b.neg) {
    m = a.m + hi;
    if (m < hi) {
      // A carry: one more bit in front. b moved at most 63 places here, so
      // lo's last bit is 0 and nothing falls off.
      lo = (m << 63) | (lo >> 1);
      m = top | (m >> 1);
      ++a.e;
    }
    return rounded(a.neg, a.e, m, lo);
  }
  m = a.m - hi - (lo != 0);
  lo = 0 - lo;
  if (m == 0 && lo == 0) return special(Kind::zero, false);
  int shift = m ? std::countl_zero(m) : 64 + std::countl_zero(lo);
  if (shift >= 64) {
    m = lo << (shift - 64);
    lo = 0;
  } else if (shift > 0) {
    m = (m << shift) | (lo >> (64 - shift));
    lo <<= shift;
  }
  return rounded(a.neg, a.e - shift, m, lo);
}

extended sub(extended a, extended b) {
  b.neg = !b.neg;
  return add(a, b);
}

extended quarter(extended a) {
  a.e -= 2;
  return a;
}

extended fifth(extended a) {
  if (a.kind != Kind::number) return a;
  // m * 2^64 / 5 in two words. 2^64 leaves 1 over a multiple of 5, so the
  // low word of r * 2^64 / 5 is r times (2^64 - 1) / 5, with r / 5 over.
  // Shifted up 2 or 3 places, that low word is 0 or one of 0x3333...30,
  // 0x6666...6x, 0x9999...98, 0xcccc...cx: never within 8 of a half, so
  // the r / 5 left over cannot change the rounding.
  std::uint64_t hi = a.m / 5, r = a.m % 5;
  std::uint64_t lo = r * 0x3333333333333333ULL;
  int shift = std::countl_zero(hi); // 2 or 3: m / 5 is near 2^61
  std::uint64_t m = (hi << shift) | (lo >> (64 - shift));
  return rounded(a.neg, a.e - shift, m, lo << shift);
}

extended mul(extended a, extended b) {
  bool neg = a.neg != b.neg;
  if (either_special(a, b)) return mul_special(a, b, neg);
  // The 128-bit product from four 32-bit by 32-bit ones.
  std::uint64_t a1 = a.m >> 32, a0 = a.m & 0xffffffff;
  std::uint64_t b1 = b.m >> 32, b0 = b.m & 0xffffffff;
  std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  std::uint64_t mid = (p00 >> 32) + (p01 & 0xffffffff) + (p10 & 0xffffffff);
  std::uint64_t lo = (mid << 32) | (p00 & 0xffffffff);
  std::uint64_t hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
  std::int32_t e = a.e + b.e + 1;
  if (!(hi & top)) { // both significands >= 2^63: at most one bit short
    hi = (hi << 1) | (lo >> 63);
    lo <<= 1;
    --e;
  }
  return rounded(neg, e, hi, lo);
}

float narrow(extended a) {
  std::uint32_t sign = a.neg ? 0x80000000u : 0;
  // A NaN comes out as x87's default one, the negative quiet NaN.
  if (a.kind == Kind::nan) return float_of(0xffc00000u);
  if (a.kind == Kind::infinity || (a.kind == Kind::number && a.e > 127))
    return float_of(sign | 0x7f800000u);
  if (a.kind == Kind::zero || a.e < -150) return float_of(sign);
  // Normal results keep 24 bits; the field below the kept bits is the
  // exponent less one, so that the hidden bit carries it up to its value and
  // a rounding carry out of 2^128 gives the infinity. Subnormal ones keep the
  // bits down to 2^-149.
  int drop = a.e >= -126 ? 40 : 40 + (-126 - a.e);
  std::uint32_t bits =
      a.e >= -126 ? (static_cast<std::uint32_t>(a.e + 126) << 23) : 0;
  std::uint64_t kept = drop == 64 ? 0 : a.m >> drop;
  std::uint64_t rest = drop == 64 ? a.m : a.m & ((1ULL << drop) - 1);
  std::uint64_t half = 1ULL << (drop - 1);
  bits += static_cast<std::uint32_t>(kept);
  if (rest > half || (rest == half && (kept & 1))) ++bits;
  return float_of(sign | bits);
}
