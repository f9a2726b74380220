// x87 extended precision in software: the arithmetic of the score exactly as
// x87's default mode does it (64-bit significand, round to nearest, ties to
// even), in integers only, so that every target gives the same bits.
//
// Range: the operands are binary32, 2^-149 <= |x| < 2^128, and the score
// takes at most seven steps. Every sum is a multiple of its operands' finest
// quantum: at worst 2^-215, that of a fifth of 2^-149 kept to 64 bits. The
// bracket stays below 2^132, so the product lies between 2^-364 and 2^260.
// x87 keeps its exponents within -16382..16383, so no step of the score ever
// overflows or underflows in extended precision: the model has no exponent
// limits of its own, and an int32 exponent cannot wrap. Only the rounding to
// binary32 meets overflow and subnormal results.
//
// Two layers: the arithmetic of finite nonzero numbers (numbers.h, which
// also defines the values), inline, so that the score's usual case becomes
// one straight run of integer operations; and the whole arithmetic, here,
// which adds zeros, infinities and NaNs around it.
#pragma once

#include "numbers.h"

// The whole arithmetic, for any operands.
namespace x87 {

// A binary32 value, exactly.
extended widen(float f);

// a + b, rounded to 64 bits.
extended add(extended a, extended b);

// a - b, rounded to 64 bits.
extended sub(extended a, extended b);

// a / 4, which is exact.
extended quarter(extended a);

// a / 5, rounded to 64 bits.
extended fifth(extended a);

// a * b, rounded to 64 bits.
extended mul(extended a, extended b);

// a rounded to binary32, as x87 stores it: from the 64-bit value, to nearest
// with ties to even, to a subnormal or an infinity where it must.
float narrow(extended a);

} // namespace x87
