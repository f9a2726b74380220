// The real reader against the C library's strtof on a large generated
// sample: random decimal forms, long ones, and the numbers at and around
// every kind of halfway point between two binary32 values.
#include "console.h"
#include "decimal_forms.h"
#include "memory_console.h"
#include "mismatches.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Reads `text` through the console; counts a mismatch with strtof.
void check(const std::string &text, Mismatches &mismatches) {
  open_memory(text);
  float value;
  if (read_real(value) != Read::ok || !same_as_strtof(value, text))
    mismatches.add([&] { return "mismatch on " + text; });
}

// The exact decimal form of a double, which holds any binary32 midpoint.
std::string exact(double v) {
  char text[800];
  std::snprintf(text, sizeof text, "%.760g", v);
  return text;
}

TEST(RealSample, RandomDecimalFormsMatchStrtof) {
  std::mt19937_64 random(20261222);
  Mismatches mismatches;
  for (int n = 0; n < 300000; ++n) check(random_decimal(random), mismatches);
  EXPECT_EQ(mismatches.count, 0);
}

TEST(RealSample, HalfwayPointsAndTheirNeighboursMatchStrtof) {
  std::mt19937_64 random(850);
  Mismatches mismatches;
  for (int n = 0; n < 100000; ++n) {
    // Every exponent is as likely, subnormals included.
    auto bits = static_cast<std::uint32_t>(random() % 0x7F7FFFFF);
    float low = std::bit_cast<float>(bits);
    float high = std::nextafter(low, INFINITY);
    double mid = (static_cast<double>(low) + high) / 2;
    check(exact(mid), mismatches);
    check(exact(std::nextafter(mid, 0.0)), mismatches);
    check(exact(std::nextafter(mid, INFINITY)), mismatches);
    check(std::string("-").append(exact(mid)).append(29, '0').append("1"),
          mismatches);
  }
  EXPECT_EQ(mismatches.count, 0);
}

} // namespace
