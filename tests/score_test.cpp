// The score's software extended arithmetic on hand-picked cases: ties,
// halfway points with a tiny term beside them, cancellation, subnormal and
// overflowing results, infinities, NaN and signed zeros. Each expected value
// is worked out by hand from x87's rules; the reason stands beside it.
#include "evaluation.h"
#include "extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

using namespace x87;

namespace {

// The leading bit of a 64-bit significand. A finite value here is m * 2^(e - 63), so `top` with e
// = 0 is 1, `top | 1` is 1 + 2^-63, and `top` with e = -149 is the least binary32 subnormal.
constexpr std::uint64_t top = 1ULL << 63;

// Widening loses nothing, so the result carries the single rounding done by `add`. This is how the
// tests get values that no float literal can hold, such as 1 + 2^-63.
extended sum(float a, float b) {
  return add(widen(a), widen(b));
}

// The significand must be given normalized, with its top bit set, because `same` compares m and e
// field by field and does not see two spellings of one value as equal. For example, `number(~0ULL,
// -1)` is (2^64 - 1) * 2^-64 = 1 - 2^-64, the value just below 1.
extended number(std::uint64_t m, std::int32_t e, bool neg = false) {
  return {m, e, Kind::finite_nonzero, neg};
}

// Equal as x87 results: the same number, zero or infinity with the same
// sign, or both NaN.
::testing::AssertionResult same(extended got, extended want) {
  // m and e count only for finite nonzero values, so whatever an operation leaves in them for a
  // zero, an infinity or a NaN cannot fail a test. The sign counts for every kind but NaN.
  bool equal =
      got.kind == want.kind &&
      (got.kind == Kind::nan ||
       (got.neg == want.neg && (got.kind != Kind::finite_nonzero ||
                                (got.m == want.m && got.e == want.e))));
  if (equal) return ::testing::AssertionSuccess();
  // `std::hex` stays in force on the stream, so `std::dec` has to follow each significand or the
  // exponent after it would print in hexadecimal.
  return ::testing::AssertionFailure()
         << "kind " << int(got.kind) << " neg " << got.neg << " m 0x"
         << std::hex << got.m << std::dec << " e " << got.e << ", want kind "
         << int(want.kind) << " neg " << want.neg << " m 0x" << std::hex
         << want.m << std::dec << " e " << want.e;
}

::testing::AssertionResult same_bits(float got, float want) {
  // Comparing with == would be wrong both ways: it takes -0 for +0, which several rows must tell
  // apart, and it never finds a NaN equal to a NaN. Any NaN payload is accepted.
  if ((std::isnan(got) && std::isnan(want)) ||
      std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(want))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::hexfloat << got << " (0x" << std::hex
         << std::bit_cast<std::uint32_t>(got) << "), want " << std::hexfloat
         << want << " (0x" << std::hex << std::bit_cast<std::uint32_t>(want)
         << ")";
}

// These five serve both as operands and as expected results. The zeros in m and e are mere filler,
// as the kind decides the value.
const extended zero = {0, 0, Kind::zero, false};
const extended minus_zero = {0, 0, Kind::zero, true};
const extended infinity = {0, 0, Kind::infinity, false};
const extended minus_infinity = {0, 0, Kind::infinity, true};
// Inside the unnamed namespace this name hides the C library function `nan` from <cmath>; at
// global scope the two would clash.
const extended nan = {0, 0, Kind::nan, false};

// A subnormal has no hidden bit, so widening must shift its leading bit up to the top and lower
// the exponent to match. The greatest one has the fraction 0x7fffff, 23 ones; moved up 41 places
// it becomes 0xfffffe0000000000 with exponent -127.
TEST(Extended, WidenIsExact) {
  struct {
    float f;
    extended want;
    const char *why;
  } cases[] = {
      {1, number(top, 0), "one: the hidden bit on top"},
      {-1.5f, number(top | top >> 1, 0, true), "sign and a fraction bit"},
      {0x1p-149f, number(top, -149), "the least subnormal, normalized"},
      {0x1.fffffcp-127f, number(0xfffffe0000000000, -127),
       "the greatest subnormal: its 23 bits move to the top"},
      {0x1.fffffep127f, number(0xffffff0000000000, 127), "the greatest"},
      {-0.0f, minus_zero, "a zero keeps its sign"},
      {-INFINITY, minus_infinity, "an infinity"},
      {std::bit_cast<float>(0x7f800001u), nan, "a signalling NaN"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure. All rows fail on this
  // same line, so the text in `why` is what identifies the case.
  for (auto &c : cases) EXPECT_TRUE(same(widen(c.f), c.want)) << c.why;
}

TEST(Extended, AddRoundsToNearestEven) {
  // Its significand is `top | 1`, which is odd, so a tie just above it must round up, where a tie
  // just above 1 rounds down.
  extended one_odd = sum(1, 0x1p-63f); // 1 + 2^-63: the last bit set
  // 1 + 3 * 2^-63, significand `top | 3`. Adding 1 gives 2 + 3 * 2^-63, where the last place is
  // now worth 2^-62: the excess is 1.5 places, a tie between `top | 1` and `top | 2` that goes to
  // the even one.
  extended three_odd = sum(1, 0x1.8p-62f);
  // The nested sums of tiny terms must be exact for their rows to test what they say. 2^-64 +
  // 2^-127 just fits, since its two bits lie 63 places apart and fill a 64-bit significand from
  // end to end; one place further apart, the inner sum would itself round.
  struct {
    extended got, want;
    const char *why;
  } cases[] = {
      {sum(1, 0x1p-63f), number(top | 1, 0), "1 + 2^-63 is exact"},
      {sum(1, 0x1p-64f), number(top, 0), "1 + 2^-64 is halfway: to the even 1"},
      {add(one_odd, widen(0x1p-64f)), number(top | 2, 0),
       "halfway above an odd significand: up to the even one"},
      {add(widen(1), add(widen(0x1p-64f), widen(0x1p-127f))),
       number(top | 1, 0), "halfway plus 2^-127: up"},
      {sum(1, -0x1p-65f), number(top, 0),
       "1 - 2^-65 is halfway between 1 - 2^-64 and 1: to the even 1"},
      {sub(widen(1), add(widen(0x1p-65f), widen(0x1p-128f))), number(~0ULL, -1),
       "1 - 2^-65 - 2^-128 is just below a halfway point, told by the "
       "bits beyond the 64 below 1: to 1 - 2^-64, not to the even 1"},
      {add(one_odd, widen(1)), number(top, 1),
       "2 + 2^-63, a carry, is halfway: to the even 2"},
      {add(three_odd, widen(1)), number(top | 2, 1),
       "2 + 3 * 2^-63: the carry's shifted bit makes a tie, up to even"},
      {sum(1, -1.5f), number(top, -1, true),
       "equal exponents, the second operand larger: -0.5"},
      {sum(0x1p100f, -0x1p-100f), number(top, 100),
       "a term 2^200 times smaller leaves the larger one"},
      {sum(0x1.fffffep127f, 0x1.fffffep127f), number(0xffffff0000000000, 128),
       "twice the greatest binary32 overflows nothing in extended precision"},
  };
  for (auto &c : cases) EXPECT_TRUE(same(c.got, c.want)) << c.why;
}

// When the operands nearly cancel, the difference fits in 64 bits and nothing may be rounded. In
// the row with exponents one apart, aligning the all-ones significand pushes its last bit below
// the 64 places, and that bit must be kept: losing it would change the answer, which is only
// 2^-64. The other rows fix the sign of zero under rounding to nearest.
TEST(Extended, CancellationIsExact) {
  extended one_odd = sum(1, 0x1p-63f);
  struct {
    extended got, want;
    const char *why;
  } cases[] = {
      {sub(one_odd, widen(1)), number(top, -63),
       "(1 + 2^-63) - 1 leaves the last bit alone, shifted up 63 places"},
      {sub(widen(1), number(~0ULL, -1)), number(top, -64),
       "1 - (1 - 2^-64): exponents one apart"},
      {sum(-3, 0x1.8p1f), zero, "x - x is +0"},
      {sum(-0.0f, -0.0f), minus_zero, "-0 + -0 is -0"},
      {sum(0.0f, -0.0f), zero, "+0 + -0 is +0"},
      {sub(widen(-0.0f), widen(0.0f)), minus_zero, "-0 - +0 is -0"},
      {sub(widen(-0.0f), widen(-0.0f)), zero, "-0 - -0 is +0"},
      {sum(-2, 0.0f), number(top, 1, true), "a zero term leaves the other"},
  };
  for (auto &c : cases) EXPECT_TRUE(same(c.got, c.want)) << c.why;
}

// A division by 5 can never tie, because the part beyond the last place is a whole number of
// fifths. For 1 / 5 the significand is 2^66 / 5, which ends in .8 and rounds up to ...cd; for 3 /
// 5 it ends in .6 and rounds up; for 7 / 5 it ends in .2 and rounds down.
TEST(Extended, QuarterAndFifth) {
  struct {
    extended got, want;
    const char *why;
  } cases[] = {
      {quarter(widen(0x1p-149f)), number(top, -151),
       "a quarter of the least subnormal is exact: no floor on exponents"},
      {fifth(widen(5)), number(top, 0), "5 / 5 is exact"},
      {fifth(widen(1)), number(0xcccccccccccccccd, -3),
       "1 / 5 = 0.00110011...: the rest after 64 bits is above a half"},
      {fifth(widen(3)), number(0x999999999999999a, -1),
       "3 / 5 = 0.10011001...: the rest, 0.1001..., is above a half too"},
      {fifth(widen(7)), number(0xb333333333333333, 0),
       "7 / 5 = 1.01100110...: the rest, 0.0011..., is below a half"},
      {fifth(widen(-0x1p-149f)), number(0xcccccccccccccccd, -152, true),
       "a fifth of the least subnormal, sign kept"},
      {fifth(minus_zero), minus_zero, "-0 / 5"},
      {fifth(infinity), infinity, "inf / 5"},
  };
  for (auto &c : cases) EXPECT_TRUE(same(c.got, c.want)) << c.why;
}

// The product of two normalized significands lies between 2^126 and 2^128, so its top bit is in
// the 127th or the 128th place. The first two rows take one case each; the rounding position
// depends on which it is.
TEST(Extended, MulRoundsToNearestEven) {
  extended one_odd = sum(1, 0x1p-63f);
  // Times 1.5 this has an excess of 4.5 last places over 1.5, which ties down to 4, while
  // `one_odd` has 1.5, which ties up to 2. Together they catch a rounding that sends every tie the
  // same way.
  extended three_odd = sum(1, 0x1.8p-62f);
  struct {
    extended got, want;
    const char *why;
  } cases[] = {
      {mul(widen(1.5f), widen(1.5f)), number(0x9000000000000000, 1),
       "2.25: the product has its top bit in the 128th place"},
      {mul(widen(1.5f), widen(1.25f)), number(0xf000000000000000, 0),
       "1.875: one place short, shifted up"},
      {mul(one_odd, widen(1.5f)), number(0xc000000000000002, 0),
       "1.5 + 2^-63 + 2^-64 is halfway above an odd one: up"},
      {mul(three_odd, widen(1.5f)), number(0xc000000000000004, 0),
       "1.5 + 4 * 2^-63 + 2^-64 is halfway above an even one: down"},
      {mul(one_odd, one_odd), number(top | 2, 0),
       "(1 + 2^-63)^2 = 1 + 2^-62 + 2^-126: the last term is far below"},
      {mul(widen(-2), widen(3)), number(0xc000000000000000, 2, true),
       "signs multiply"},
      {mul(widen(0x1p127f), widen(0x1p127f)), number(top, 254),
       "2^254: no overflow in extended precision"},
      {mul(minus_zero, widen(5)), minus_zero, "-0 * 5 is -0"},
      {mul(zero, widen(-5)), minus_zero, "+0 * -5 is -0"},
      {mul(zero, minus_infinity), nan, "0 * inf is NaN"},
      {mul(infinity, widen(-2)), minus_infinity, "inf * -2 is -inf"},
      {mul(nan, zero), nan, "NaN stays"},
  };
  for (auto &c : cases) EXPECT_TRUE(same(c.got, c.want)) << c.why;
}

// NaN has to win over infinity, whichever side it is on, and two infinities give a number only if
// their effective signs agree; `sub` turns the second sign round before that is decided.
TEST(Extended, InfinityAndNaNInSums) {
  struct {
    extended got, want;
    const char *why;
  } cases[] = {
      {sum(INFINITY, -0x1.fffffep127f), infinity, "inf + finite is inf"},
      {sum(-INFINITY, -INFINITY), minus_infinity, "-inf + -inf"},
      {sum(INFINITY, -INFINITY), nan, "inf - inf is NaN"},
      {sub(widen(INFINITY), widen(INFINITY)), nan, "inf - inf, by sub"},
      {sum(NAN, INFINITY), nan, "NaN + inf is NaN"},
      {sum(0.0f, NAN), nan, "0 + NaN is NaN"},
  };
  for (auto &c : cases) EXPECT_TRUE(same(c.got, c.want)) << c.why;
}

// A normal result keeps the top 24 of the 64 bits, so bit 39 is worth half a place and anything
// below it breaks the tie. A subnormal keeps fewer: 23 bits at exponent -127, one at -149, none at
// -150. The rounding must happen at that shorter length directly, since rounding to 24 bits first
// could create or hide a tie.
TEST(Extended, NarrowRoundsOnceFromTheExtendedValue) {
  struct {
    extended value;
    float want;
    const char *why;
  } cases[] = {
      {number(top | 1ULL << 39, 0), 1,
       "1 + 2^-24 is halfway between binary32 values: to the even 1"},
      {number(top | 1ULL << 39 | 1, 0), 0x1.000002p0f,
       "1 + 2^-24 + 2^-63: just above halfway, up"},
      {number(top | 3ULL << 39, 0), 0x1.000004p0f,
       "1 + 3 * 2^-24: halfway above an odd one, up"},
      {number(~0ULL, 0), 2, "just below 2: the carry moves the exponent"},
      {number(0xffffff8000000000, 127), INFINITY,
       "halfway between the greatest binary32 and 2^128: up, to infinity"},
      {number(0xffffff7fffffffff, 127), 0x1.fffffep127f,
       "just below that halfway point: the greatest binary32"},
      {number(top, 128, true), -INFINITY, "2^128 is beyond the range"},
      {number(0xc000000000000000, 128), INFINITY, "1.5 * 2^128 too"},
      {number(top, -126), 0x1p-126f, "the least normal"},
      {number(0xfffffe0000000000, -127), 0x1.fffffcp-127f,
       "the greatest subnormal, exact"},
      {number(0xffffff0000000000, -127), 0x1p-126f,
       "halfway below the least normal, above an odd subnormal: up into "
       "the normals"},
      {number(0xc000000000000000, -149), 0x1p-148f,
       "1.5 * 2^-149, halfway: to the even 2 * 2^-149"},
      {number(0xa000000000000000, -149), 0x1p-149f,
       "1.25 * 2^-149: down, to one subnormal step"},
      {number(top, -150), 0, "2^-150, halfway to the least subnormal: 0"},
      {number(top | 1, -150, true), -0x1p-149f,
       "just above 2^-150: the least subnormal, sign kept"},
      {number(~0ULL, -151), 0, "below 2^-150: zero"},
      {minus_zero, -0.0f, "-0"},
      {minus_infinity, -INFINITY, "-inf"},
      {nan, NAN, "NaN"},
  };
  for (auto &c : cases)
    EXPECT_TRUE(same_bits(narrow(c.value), c.want)) << c.why;
}

// A player from the seven numeric fields, in the record's order.
joga player(float idade, float golos, float peso, float altura, float pres,
            float pen, float factor) {
  // The fields are filled by position and seven of them are floats, so reordering them in `joga`
  // would still compile and quietly feed each number to the wrong step.
  return {idade, golos, peso, altura, pres, pen, factor, "A"};
}

// The example player traced: 10 + 20 = 30, plus 8 / 4 is 32; (180 + 75) / 5 = 51 brings it to 83;
// less the age 25 it is 58, and the factor 1 leaves it there.
TEST(Score, SevenStepsInExtendedPrecision) {
  // The rows with factor 2^-130 work because a subnormal step is 2^-149, which is 2^-19 before
  // scaling. The term 2^-20 is therefore exactly half a step, and a quarter of `pen` decides:
  // 2^-64 is lost in the 64-bit sum and the tie goes down, 2^-63 survives and the result goes up.
  struct {
    joga p;
    float want;
    const char *why;
  } cases[] = {
      {player(25, 10, 75, 180, 20, 8, 1), 58, "the example player"},
      {player(25, 10, 75, 180, 20, 0, 1), 56, "no penalties"},
      {player(25, 10, 75, 180, 0, 8, 1), 38,
       "no games: the penalties still count a quarter"},
      {player(25, 0, 75, 180, 0, 2, 1), 26.5f, "nothing but penalties"},
      {player(0, 1, 0, 0, 0x1p-24f, 0x1p-62f, 1), 1,
       "1 + 2^-24 + 2^-64 ties at 64 bits, to 1 + 2^-24; that ties at 24 "
       "bits, to 1: two roundings, where one would give 1 + 2^-23"},
      {player(0, 1, 0, 0, 0x1p-24f, 0x1p-61f, 1), 0x1.000002p0f,
       "with 2^-63 instead the tiny term survives: up"},
      {player(0, 1, 0, 0x1p-60f, 0x1p-24f, 0, 1), 0x1.000002p0f,
       "2^-60 / 5 survives beside the halfway point too"},
      {player(0, 1, 0, 0, 0x1p-20f, 0x1p-62f, 0x1p-130f), 0x1p-130f,
       "the same double rounding at a subnormal result's last place"},
      {player(0, 1, 0, 0, 0x1p-20f, 0x1p-61f, 0x1p-130f), 0x1.00002p-130f,
       "and the term that survives it"},
      {player(1, 1, 0, 0, 0x1p-40f, 0, 1), 0x1p-40f,
       "an age that cancels all but the smallest term"},
      {player(25, 25, 0, 0, 0, 0, -1), -0.0f,
       "exact cancellation gives +0; a negative factor makes it -0"},
      {player(0, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, 1), -0.0f,
       "negative zeros all through, less +0: -0"},
      {player(-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, 1), 0, "-0 - -0 is +0"},
      {player(0x1.fffffep127f, 0x1.fffffep127f, 0, 0, 0x1.fffffep127f, 0, 1),
       0x1.fffffep127f,
       "twice the greatest binary32, less it: no overflow on the way"},
      {player(0, 0, 0, 0x1p-149f, 0, 0, 0x1p127f), 0x1.99999ap-25f,
       "a fifth of the least subnormal is kept, then scaled by 2^127"},
      {player(0, 0x1p127f, 0, 0, 0, 0, 0x1p127f), INFINITY,
       "2^254 overflows only at the store"},
      {player(0, 0x1p-149f, 0, 0, 0, 0, 0x1p-149f), 0,
       "2^-298 underflows only at the store"},
      {player(0, 0, 0, 0, 0, 0, INFINITY), NAN, "inf * 0 is NaN"},
      {player(INFINITY, INFINITY, 0, 0, 0, 0, 1), NAN, "inf - inf is NaN"},
      {player(0, 0, 0, 0, 0, INFINITY, -1), -INFINITY, "-inf"},
  };
  for (auto &c : cases) EXPECT_TRUE(same_bits(score(c.p), c.want)) << c.why;
}

} // namespace
