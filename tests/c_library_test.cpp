// The C library's conversions that the program leaves to it: snprintf for
// reals beyond 2^53, strtof for numbers longer than the one-pass reader
// takes. Both must round correctly. The Microsoft runtime's printf rounds
// halves away from zero and its strtof misrounds hard cases: a Windows build
// that used them in place of mingw-w64's own would fail here.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string fixed(double value, int decimals) {
  char text[512];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

TEST(CLibrary, SnprintfRoundsTheExactValueHalfToEven) {
  struct {
    double value;
    int decimals;
    const char *shown;
  } cases[] = {
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {2.5, 0, "2"},
      {0.5, 0, "0"},
      {1.5, 0, "2"},
      {-2.5, 0, "-2"},
      {0.045, 2, "0.04"}, // stored just below 0.045
      {1e23, 0, "99999999999999991611392"},
      {3.4028234663852886e38, 2, "340282346638528859811704183484516925440.00"},
  };
  for (auto &c : cases)
    EXPECT_EQ(fixed(c.value, c.decimals), c.shown) << c.value;
}

TEST(CLibrary, StrtofRoundsHardCasesCorrectly) {
  struct {
    const char *text;
    std::uint32_t bits;
  } cases[] = {
      {"7.038531e-26", 0x15AE43FD},
      {"16777217", 0x4B800000},                           // halfway: to even
      {"16777219", 0x4B800002},                           // halfway: to even
      {"1.000000059604644775390625", 0x3F800000},         // halfway
      {"1.00000005960464477539062500000001", 0x3F800001}, // just above
      {"7.0064923216240854e-46", 0x00000001}, // just above half the least
      {"3.4028235677973366e38", 0x7F7FFFFF},  // just below the overflow
      {"4.7019774032891500318749461488889827112746622270883500860350068251e-38",
       0x01800000},
  };
  for (auto &c : cases)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(std::strtof(c.text, nullptr)),
              c.bits)
        << c.text;
}

} // namespace
