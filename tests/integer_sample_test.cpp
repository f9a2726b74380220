// The integer reader against the C library's strtol (base 0) on a large
// generated sample: the same value within 16 bits, never zero beyond them
// for a token that is not zero.
#include "console.h"
#include "memory_console.h"
#include "mismatches.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>

namespace {

std::string random_integer(std::mt19937_64 &random, int max_digits) {
  std::string s;
  switch (random() % 4) {
  case 0:
    s += '-';
    break;
  case 1:
    s += '+';
    break;
  default:
    break;
  }
  int form = random() % 3; // decimal, octal, hexadecimal
  const char *alphabet = "0123456789abcdefABCDEF";
  int size = form == 2 ? 22 : form == 1 ? 8 : 10;
  if (form == 1) s += '0';
  if (form == 2) s += random() % 2 ? "0x" : "0X";
  int digits = 1 + random() % max_digits;
  for (int k = 0; k < digits; ++k) s += alphabet[random() % size];
  return s;
}

void compare(const std::string &token, Mismatches &mismatches) {
  open_memory(token + " ");
  std::int16_t value = 0x5555;
  Read r = read_integer(value);
  errno = 0;
  long reference = std::strtol(token.c_str(), nullptr, 0);
  bool zero = reference == 0 && errno == 0;
  long clamped = reference < -32768  ? -32768
                 : reference > 32767 ? 32767
                                     : reference;
  if (r != Read::ok || (value == 0) != zero || value != clamped)
    mismatches.add([&] {
      return token + " read as " + std::to_string(value) + ", strtol " +
             std::to_string(reference);
    });
}

TEST(IntegerSample, AgreesWithStrtolWithinSixteenBits) {
  std::mt19937_64 random(24);
  Mismatches mismatches;
  for (int n = 0; n < 200000; ++n)
    compare(random_integer(random, 4), mismatches);
  EXPECT_EQ(mismatches.count, 0);
}

TEST(IntegerSample, BeyondSixteenBitsNeverZero) {
  std::mt19937_64 random(65536);
  Mismatches mismatches;
  for (int n = 0; n < 100000; ++n)
    compare(random_integer(random, 40), mismatches);
  EXPECT_EQ(mismatches.count, 0);
  // Values that wrap to zero in 16 bits, or in 32 and 64.
  for (const char *token :
       {"65536", "-65536", "0x10000", "0200000", "4294967296", "0x100000000",
        "18446744073709551616", "0x10000000000000000", "-18446744073709551616"})
    compare(token, mismatches);
  EXPECT_EQ(mismatches.count, 0);
}

} // namespace
