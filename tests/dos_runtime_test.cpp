// The DOS runtime's own conversions, compiled for Linux and checked against
// the C library's: decimal text to binary32 (strtof) and fixed point
// ("%.*f"). Every DOS run reads and writes numbers through them.
#include "decimal.h"
#include "decimal_forms.h"
#include "fixed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Comparing bit patterns tells -0 from +0, which == on floats would call equal, so a lost sign
// counts as a mismatch.
std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

// Reads `text` both ways; counts a mismatch, or text left unread.
void check_read(const std::string &text, int &mismatches) {
  const char *end;
  float got = decimal_to_float(text.c_str(), &end);
  float want = std::strtof(text.c_str(), nullptr);
  // The first ten mismatches are named; later ones are still counted, so the caller's final check
  // shows the total.
  if (bits(got) != bits(want) || *end != '\0')
    if (++mismatches <= 10) ADD_FAILURE() << "read " << text;
}

std::string printed(const char *format, int precision, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, precision, value);
  return text;
}

// The shortest %g form that reads back as f.
std::string shortest(float f) {
  // The loop needs no end condition: 9 significant digits identify any binary32, so p == 9 returns
  // in any case.
  for (int p = 1;; ++p) {
    std::string s = printed("%.*g", p, f);
    if (bits(std::strtof(s.c_str(), nullptr)) == bits(f) || p == 9) return s;
  }
}

// A stride through every binary32 that is a number: its shortest form, its
// exact form, the exact halfway point to the next float above and the
// doubles either side of it.
TEST(DosDecimal, EveryStrideOfBinary32AndItsHalfwayPoints) {
  int mismatches = 0;
  // The counter has 64 bits because a 32-bit one would wrap before reaching 2^32. The odd step
  // makes even and odd significands alternate, so ties round both down and up.
  for (std::uint64_t b = 0; b < (1ull << 32); b += 40009) {
    float f = std::bit_cast<float>(static_cast<std::uint32_t>(b));
    if (std::isnan(f) || std::isinf(f)) continue;
    check_read(shortest(f), mismatches);
    // 121 significant digits hold any binary32, and any halfway point between two, without
    // rounding.
    check_read(printed("%.*e", 120, f), mismatches);
    // The neighbour is taken away from zero for either sign. The sum of the two has at most 25
    // significant bits, so a double holds their midpoint exactly.
    float next = std::nextafter(f, f < 0 ? -INFINITY : INFINITY);
    double half = (static_cast<double>(f) + static_cast<double>(next)) / 2;
    // Past FLT_MAX = 2^128 - 2^104 the next float is infinite and gives no midpoint, so the
    // rounding limit 2^128 - 2^103 is built directly.
    if (std::isinf(next))
      half = std::ldexp(std::signbit(f) ? -1.0 : 1.0, 128) -
             std::ldexp(std::signbit(f) ? -1.0 : 1.0, 103);
    check_read(printed("%.*e", 120, half), mismatches);
    // Just nearer zero than the midpoint, the text must read as f; just beyond it, as next.
    check_read(printed("%.*e", 120, std::nextafter(half, 0.0)), mismatches);
    check_read(printed("%.*e", 120, std::nextafter(half, 2 * half)),
               mismatches);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(DosDecimal, RandomForms) {
  // The fixed seed gives the same forms on each run, so a failure can be repeated.
  std::mt19937_64 random(32);
  int mismatches = 0;
  for (int n = 0; n < 200000; ++n)
    check_read(random_decimal(random), mismatches);
  EXPECT_EQ(mismatches, 0);
}

TEST(DosDecimal, Limits) {
  const std::string sticky_one = "1." + std::string(200, '0') + "1";
  // 16777217 alone is a tie and goes to the even 16777216; the last digit, 150 zeros on, must tip
  // it to 16777218.
  const std::string sticky_half =
      "16777217." + std::string(150, '0') + "1"; // just above 2^24 + 1/2 ulp
  int mismatches = 0;
  // The long 3.4e38 pair is the overflow limit, which reads as infinity, and a value just under
  // it, which reads as FLT_MAX. The 7.0e-46 pair does the same around half the smallest subnormal:
  // zero, then that subnormal. The last case is 10^-301 times 10^300, an ordinary 0.1.
  const std::string cases[] = {
      "0",
      "-0",
      "+0",
      "0.0",
      ".5",
      "5.",
      "1e39",
      "-1e39",
      "1e-50",
      "-1e-50",
      "3.4028235e38",
      "3.40282356779733661637539395458142568448e38",
      "3.4028235677973366163753939545814256844e38",
      "1.4e-45",
      "7e-46",
      "7."
      "006492321624085354618647916449580656401309709382578858785341419448955413"
      "42930300743319094181060791015625e-46",
      "7."
      "006492321624085354618647916449580656401309709382578858785341419448955413"
      "42930300743319094181060791015626e-46",
      "1.17549435e-38",
      "1.1754942e-38",
      "16777217",
      "16777219",
      "33554434",
      "0.1",
      "1e10",
      "1e-10",
      "123456789012345678901234567890",
      sticky_one,
      sticky_half,
      "1e99999",
      "1e-99999",
      "0." + std::string(300, '0') + "1e300"};
  for (const std::string &s : cases) check_read(s, mismatches);
  EXPECT_EQ(mismatches, 0);
}

TEST(DosDecimal, StopsWhereTheNumberEnds) {
  struct {
    const char *text;
    // An exponent without digits is left unread, so "1e+" uses 1 character; text with no digits at
    // all uses none.
    int used;
  } cases[] = {{"12abc", 2}, {"1e", 1}, {"1e+", 1},   {"1e+5x", 4},
               {".", 0},     {"-", 0},  {"-.5.5", 3}, {"x", 0}};
  for (auto &c : cases) {
    const char *end;
    decimal_to_float(c.text, &end);
    EXPECT_EQ(end - c.text, c.used) << c.text;
  }
}

// The fixed-point form of every kind of double, as glibc writes it.
TEST(DosFixed, EqualsTheCLibrary) {
  std::mt19937_64 random(850);
  int mismatches = 0;
  auto check = [&](double value, int decimals) {
    // The longest text, -DBL_MAX with 3 decimals, takes 314 characters, so nothing is cut short
    // here.
    char got[512], want[512];
    int n = format_fixed(got, sizeof got, value, decimals);
    int m = std::snprintf(want, sizeof want, "%.*f", decimals, value);
    if (n != m || std::string(got) != want)
      if (++mismatches <= 10) ADD_FAILURE() << want << " written as " << got;
  };
  for (int n = 0; n < 300000; ++n) {
    // Odd turns take any 64-bit pattern, NaNs and infinities included; even turns take a widened
    // float.
    double value =
        n % 2 ? std::bit_cast<double>(random())
              : std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    check(value, static_cast<int>(random() % 4));
  }
  // Exact ties go to the even digit: with no decimals 0.5, 1.5 and 2.5 give 0, 2 and 2, and 9.5
  // carries into a new digit as 10.
  for (double v : {0.0,
                   -0.0,
                   0.5,
                   1.5,
                   2.5,
                   -0.5,
                   0.125,
                   0.375,
                   9.995,
                   9.5,
                   24.5,
                   25.5,
                   1e300,
                   -1e300,
                   DBL_MAX,
                   DBL_MIN,
                   5e-324,
                   static_cast<double>(FLT_MAX),
                   0x1p53,
                   0x1p53 + 2,
                   static_cast<double>(INFINITY),
                   -static_cast<double>(INFINITY),
                   static_cast<double>(NAN),
                   -static_cast<double>(NAN)})
    for (int decimals = 0; decimals <= 3; ++decimals) check(v, decimals);
  EXPECT_EQ(mismatches, 0);
}

TEST(DosFixed, TruncatesLikeSnprintf) {
  char text[6];
  // The result is the length of the whole "12345.68", 8, though only five characters and the
  // terminator fit.
  EXPECT_EQ(format_fixed(text, sizeof text, 12345.678, 2), 8);
  EXPECT_STREQ(text, "12345");
  // With size 0 nothing may be stored, so a null buffer is allowed and "-1.0" is only measured.
  EXPECT_EQ(format_fixed(nullptr, 0, -1.0, 1), 4);
}

} // namespace
