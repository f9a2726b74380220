// Floating-point values as their bits, and what the bits alone tell. Some
// x87 emulators get NaN comparisons and classification wrong, so a value's
// kind is told by its bits, never by comparing it. The casts are the
// compiler's own: the web build's C++ library has no std::bit_cast, and the
// DOS runtime, which defines the C library's memcpy, includes no <cstring>.
#pragma once

#include <cstdint>

// The bits of a binary32 or a binary64.
constexpr std::uint32_t bits_of(float value) {
  return __builtin_bit_cast(std::uint32_t, value);
}
constexpr std::uint64_t bits_of(double value) {
  return __builtin_bit_cast(std::uint64_t, value);
}

// The binary32 or binary64 of bits.
constexpr float float_of(std::uint32_t bits) {
  return __builtin_bit_cast(float, bits);
}
constexpr double double_of(std::uint64_t bits) {
  return __builtin_bit_cast(double, bits);
}

// Whether a binary32 is a not-a-number, of either sign.
constexpr bool is_nan(float value) {
  return (bits_of(value) & 0x7FFFFFFFu) > 0x7F800000u;
}

// Whether a binary32 is a number: neither infinite nor a not-a-number.
constexpr bool is_finite(float value) {
  return (bits_of(value) & 0x7F800000u) != 0x7F800000u;
}
