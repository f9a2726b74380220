/*
 * Works in place on a fixed array of words, passing carries, borrows and remainders from one word
 * to the next. The shifts, the subtraction and the division restore the count of words with trim,
 * because big_length and big_compare trust the top word in use to be non-zero. Words at n and
 * above hold leftovers, so they are not read as part of the number. Callers must keep values
 * within the array: higher bits are dropped without a sign.
 */
#include "big.h"

namespace {

void trim(Big &b) {
  while (b.n > 0 && b.w[b.n - 1] == 0) --b.n;
}

} // namespace

void big_set(Big &b, std::uint32_t value) {
  b.w[0] = value;
  b.n = value != 0;
}

void big_multiply_add(Big &b, std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (int k = 0; k < b.n; ++k) {
    // The sum cannot overflow: the largest product plus a 32-bit carry still fits 64 bits.
    carry += static_cast<std::uint64_t>(b.w[k]) * factor;
    b.w[k] = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  if (carry != 0 && b.n < Big::size)
    b.w[b.n++] = static_cast<std::uint32_t>(carry);
}

void big_scale_ten(Big &b, int power) {
  // The largest power of ten in one word is 10^9, so a power of 20 takes two such steps, then one
  // by 100.
  for (; power >= 9; power -= 9) big_multiply_add(b, 1000000000, 0);
  static const std::uint32_t small[] = {
      1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  if (power > 0) big_multiply_add(b, small[power], 0);
}

void big_shift_left(Big &b, int bits) {
  if (b.n == 0) return;
  int words = bits / 32, rest = bits % 32;
  int top = b.n + words + 1;
  if (top > Big::size) top = Big::size;
  // Going down from the top reads each source word before it is overwritten.
  for (int k = top - 1; k >= 0; --k) {
    int from = k - words;
    std::uint32_t high = from >= 0 && from < b.n ? b.w[from] : 0;
    std::uint32_t low = from - 1 >= 0 && from - 1 < b.n ? b.w[from - 1] : 0;
    // A shift by 32 is undefined, so whole-word moves are taken apart.
    b.w[k] = rest == 0 ? high : (high << rest | low >> (32 - rest));
  }
  b.n = top;
  trim(b);
}

void big_shift_right(Big &b, int bits) {
  int words = bits / 32, rest = bits % 32;
  if (words >= b.n) {
    b.n = 0;
    return;
  }
  for (int k = 0; k < b.n - words; ++k) {
    std::uint32_t low = b.w[k + words];
    std::uint32_t high = k + words + 1 < b.n ? b.w[k + words + 1] : 0;
    b.w[k] = rest == 0 ? low : (low >> rest | high << (32 - rest));
  }
  b.n -= words;
  trim(b);
}

bool big_bit(const Big &b, int k) {
  return k >= 0 && k / 32 < b.n && (b.w[k / 32] >> (k % 32) & 1) != 0;
}

bool big_any_below(const Big &b, int k) {
  for (int word = 0; word < b.n && word * 32 < k; ++word) {
    int bits = k - word * 32;
    // For k = 40, word 0 is tested whole and word 1 by its low 8 bits.
    std::uint32_t mask = bits >= 32 ? ~0u : (1u << bits) - 1;
    if ((b.w[word] & mask) != 0) return true;
  }
  return false;
}

int big_length(const Big &b) {
  if (b.n == 0) return 0;
  return 32 * (b.n - 1) + 32 - __builtin_clz(b.w[b.n - 1]);
}

int big_compare(const Big &a, const Big &b) {
  if (a.n != b.n) return a.n < b.n ? -1 : 1;
  for (int k = a.n - 1; k >= 0; --k)
    if (a.w[k] != b.w[k]) return a.w[k] < b.w[k] ? -1 : 1;
  return 0;
}

void big_subtract(Big &a, const Big &b) {
  std::uint32_t borrow = 0;
  for (int k = 0; k < a.n; ++k) {
    std::uint32_t b_word = k < b.n ? b.w[k] : 0;
    std::uint32_t d = a.w[k] - b_word - borrow;
    // Equal words borrow again only if a borrow came in.
    borrow = (a.w[k] < b_word || (a.w[k] == b_word && borrow)) ? 1 : 0;
    a.w[k] = d;
  }
  trim(a);
}

// Each word is taken in two 16-bit halves, so that every step is a 32-bit
// division: a DOS program has no 64-bit divide of its own.
std::uint32_t big_divide_small(Big &b, std::uint32_t divisor) {
  std::uint32_t rest = 0;
  for (int k = b.n - 1; k >= 0; --k) {
    // The remainder is below the divisor, so it fits 16 bits and survives the shift.
    std::uint32_t high = rest << 16 | b.w[k] >> 16;
    std::uint32_t qh = high / divisor;
    rest = high % divisor;
    std::uint32_t low = rest << 16 | (b.w[k] & 0xFFFF);
    std::uint32_t ql = low / divisor;
    rest = low % divisor;
    b.w[k] = qh << 16 | ql;
  }
  trim(b);
  return rest;
}
