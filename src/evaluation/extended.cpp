// The whole x87 extended arithmetic: zeros, infinities and NaNs around the
// arithmetic of numbers (numbers.h), and subnormal operands and results.
#include "extended.h"

namespace {

// A zero, an infinity or a NaN.
extended special(Kind kind, bool neg) {
  return {0, 0, kind, neg};
}

// True unless a and b are both finite nonzero numbers.
bool either_special(extended a, extended b) {
  return (static_cast<unsigned>(a.kind) | static_cast<unsigned>(b.kind)) != 0;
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

} // namespace

namespace x87 {

extended widen(float f) {
  auto bits = bits_of(f);
  if (numbers::normal(bits)) return numbers::widen(bits);
  bool neg = bits >> 31;
  std::uint64_t fraction = bits & 0x7fffff;
  if (bits & 0x7f800000)
    return special(fraction ? Kind::nan : Kind::infinity, neg);
  if (fraction == 0) return special(Kind::zero, neg);
  // A subnormal: its fraction, shifted up until its top bit is set.
  int shift = std::countl_zero(fraction);
  return {fraction << shift, 63 - shift - 149, Kind::finite_nonzero, neg};
}

extended add(extended a, extended b) {
  if (either_special(a, b)) return add_special(a, b);
  return numbers::add(a, b);
}

extended sub(extended a, extended b) {
  b.neg = !b.neg;
  return add(a, b);
}

extended quarter(extended a) {
  return numbers::quarter(a);
}

extended fifth(extended a) {
  if (a.kind != Kind::finite_nonzero) return a;
  return numbers::fifth(a);
}

extended mul(extended a, extended b) {
  bool neg = a.neg != b.neg;
  if (either_special(a, b)) return mul_special(a, b, neg);
  return numbers::mul(a, b);
}

float narrow(extended a) {
  std::uint32_t sign = a.neg ? 0x80000000u : 0;
  switch (a.kind) {
  case Kind::finite_nonzero:
    return numbers::narrow(a);
  case Kind::zero:
    return float_of(sign);
  case Kind::infinity:
    return float_of(sign | 0x7f800000u);
  case Kind::nan: // x87's default NaN, the negative quiet one
    break;
  }
  return float_of(0xffc00000u);
}

} // namespace x87
