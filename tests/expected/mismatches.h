// A large sample checked against a reference: the cases that disagree are
// counted, and only the first few described, so that a fault prints a few
// lines rather than thousands.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

struct Mismatches {
  int count = 0;
  // Counts a case that disagrees; `describe` gives what it was, shown for
  // the first ten.
  template <class Describe> void add(const Describe &describe) {
    if (++count <= 10) ADD_FAILURE() << describe();
  }
};

// Whether `value` is what strtof makes of `text`, bit for bit.
inline bool same_as_strtof(float value, const std::string &text) {
  float expected = std::strtof(text.c_str(), nullptr);
  return std::bit_cast<std::uint32_t>(value) ==
         std::bit_cast<std::uint32_t>(expected);
}
