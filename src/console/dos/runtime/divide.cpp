// The helpers that GCC calls for 64-bit division and for converting a
// double to a 64-bit integer on a 32-bit x86, which its own library would
// otherwise give. Bit by bit, in integers.
#include <cstdint>
#include <cstring>

namespace {

std::uint64_t divide(std::uint64_t n, std::uint64_t d, std::uint64_t *rest) {
  std::uint64_t q = 0, r = 0;
  for (int bit = 63; bit >= 0; --bit) {
    r = r << 1 | (n >> bit & 1);
    if (r >= d) {
      r -= d;
      q |= std::uint64_t{1} << bit;
    }
  }
  *rest = r;
  return q;
}

} // namespace

extern "C" {

std::uint64_t __udivmoddi4(std::uint64_t n, std::uint64_t d, std::uint64_t *r) {
  std::uint64_t rest;
  std::uint64_t q = divide(n, d, &rest);
  if (r != nullptr) *r = rest;
  return q;
}

std::int64_t __divmoddi4(std::int64_t n, std::int64_t d, std::int64_t *r) {
  std::uint64_t rest, un = n < 0 ? 0 - static_cast<std::uint64_t>(n) : n;
  std::uint64_t ud = d < 0 ? 0 - static_cast<std::uint64_t>(d) : d;
  std::uint64_t q = divide(un, ud, &rest);
  if (r != nullptr) *r = static_cast<std::int64_t>(n < 0 ? 0 - rest : rest);
  return static_cast<std::int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}

std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) {
  std::uint64_t r;
  return divide(n, d, &r);
}

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
  std::uint64_t r;
  divide(n, d, &r);
  return r;
}

std::int64_t __divdi3(std::int64_t n, std::int64_t d) {
  return __divmoddi4(n, d, nullptr);
}

std::int64_t __moddi3(std::int64_t n, std::int64_t d) {
  std::int64_t r;
  __divmoddi4(n, d, &r);
  return r;
}

// The integer part of a double in [0, 2^64); 0 below, as x87 leaves it
// undefined anyway.
std::uint64_t __fixunsdfdi(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  int field = static_cast<int>(bits >> 52 & 0x7FF);
  if (bits >> 63 || field < 1023) return 0;
  std::uint64_t m = (bits & 0xFFFFFFFFFFFFFull) | 1ull << 52;
  int e = field - 1075;
  if (e >= 12) return ~std::uint64_t{0};
  return e >= 0 ? m << e : m >> -e;
}
}
