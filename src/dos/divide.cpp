// The helpers that GCC calls for 64-bit division on a 32-bit x86, which its
// own library would otherwise give: the quotient and the remainder at once,
// unsigned and signed, the only forms the program's code asks for. Bit by
// bit, in integers.
#include <cstdint>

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
}
