// The score: every step in x87 extended precision, one rounding to single
// precision at the store. The arithmetic is done in software (extended.h),
// so that the score has the same bits on every target, whatever its own
// long double is.
#include "evaluation.h"
#include "numbers.h"

namespace {

// The seven steps for any operands: zeros, infinities, NaNs and subnormals
// included.
[[gnu::noinline]] float score_of_any(const joga &p) {
  extended s = add(widen(p.golos), widen(p.pres));
  s = add(s, quarter(widen(p.pen)));
  extended t = add(widen(p.altura), widen(p.peso));
  s = add(s, fifth(t));
  s = sub(s, widen(p.idade));
  s = mul(s, widen(p.factor));
  return narrow(s);
}

// A field as an extended number; false unless it is a normal binary32.
bool take(const float &field, extended &x) {
  std::uint32_t bits = numbers::bits_of(field);
  x = numbers::widen(bits);
  return numbers::normal(bits);
}

// A field as an extended number, of sign + as stated, so that the steps on
// it are chosen as they are compiled; false unless it is a positive normal
// binary32.
bool take_positive(const float &field, extended &x) {
  std::uint32_t bits = numbers::bits_of(field);
  x = numbers::widen(bits);
  x.neg = false;
  return numbers::positive_normal(bits);
}

// golos + pres + pen / 4 where some of them are +0, the others positive
// normal numbers: a +0 added to a number leaves it as it is, so the zeros
// are left out. False if a field is neither, or all three are +0.
bool sum_with_zeros(const joga &p, extended &s) {
  const float *terms[] = {&p.golos, &p.pres, &p.pen};
  s = {0, 0, Kind::zero, false};
  for (const float *term : terms) {
    extended x;
    if (!take_positive(*term, x)) {
      if (numbers::bits_of(*term) != 0) return false;
      continue;
    }
    if (term == &p.pen) x = numbers::quarter(x);
    s = s.kind == Kind::zero ? x : numbers::add(s, x);
  }
  return s.kind == Kind::number;
}

// The steps after golos + pres + pen / 4, a positive number s, for
// positive normal heights, weights and ages and a normal factor, on numbers
// alone; false for any other player. The sums of positive numbers have no
// signs to compare and cannot cancel, so only the age's difference is
// tested for a zero.
[[gnu::always_inline]] inline bool score_after(const joga &p, extended s,
                                               float &result) {
  namespace n = numbers;
  extended altura, peso, idade, factor;
  if (!take_positive(p.altura, altura) || !take_positive(p.peso, peso))
    return false;
  s = n::add(s, n::fifth(n::add(altura, peso)));
  if (!take_positive(p.idade, idade)) return false;
  s = n::sub(s, idade);
  if (s.kind != Kind::number || !take(p.factor, factor)) return false;
  result = n::narrow(n::mul(s, factor));
  return true;
}

// The score of the usual player, on numbers alone: six positive normal
// fields and a normal factor. Each field's kind is tested once, as it is
// taken, instead of at every step. False for any other player.
bool score_of_numbers(const joga &p, float &result) {
  namespace n = numbers;
  extended golos, pres, pen;
  if (!take_positive(p.golos, golos) || !take_positive(p.pres, pres) ||
      !take_positive(p.pen, pen))
    return false;
  return score_after(p, n::add(n::add(golos, pres), n::quarter(pen)), result);
}

// The same for a player without goals, games or penalties, in a copy of
// its own, out of line, so that the usual player's path is not burdened.
[[gnu::noinline]] bool score_with_zeros(const joga &p, float &result) {
  extended s;
  return sum_with_zeros(p, s) && score_after(p, s, result);
}

} // namespace

float score(const joga &p) {
  float result;
  if (score_of_numbers(p, result) || score_with_zeros(p, result)) return result;
  return score_of_any(p);
}
