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

// The same steps for the usual player, on numbers alone: six positive
// normal fields and a normal factor. Each field's kind is tested once, as it
// is taken, instead of at every step; the sums of positive numbers have no
// signs to compare and cannot cancel, so only the age's difference is
// tested for a zero. False, and the score left to score_of_any, for any
// other player.
bool score_of_numbers(const joga &p, float &result) {
  namespace n = numbers;
  extended golos, pres, pen, altura, peso, idade, factor;
  if (!take_positive(p.golos, golos) || !take_positive(p.pres, pres) ||
      !take_positive(p.pen, pen))
    return false;
  extended s = n::add(n::add(golos, pres), n::quarter(pen));
  if (!take_positive(p.altura, altura) || !take_positive(p.peso, peso))
    return false;
  s = n::add(s, n::fifth(n::add(altura, peso)));
  if (!take_positive(p.idade, idade)) return false;
  s = n::sub(s, idade);
  if (s.kind != Kind::number || !take(p.factor, factor)) return false;
  result = n::narrow(n::mul(s, factor));
  return true;
}

} // namespace

float score(const joga &p) {
  float result;
  return score_of_numbers(p, result) ? result : score_of_any(p);
}
