// The score: every step in x87 extended precision, one rounding to single
// precision at the store. The arithmetic is done in software (extended.h),
// so that the score has the same bits on every target, whatever its own
// long double is.
#include "evaluation.h"
#include "extended.h"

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

// The same steps for the usual player, seven normal fields, on numbers
// alone: each field's kind is tested once, as it is taken, instead of at
// every step. False, and the score left to score_of_any, when a field is no
// normal number or a sum cancels to zero.
bool score_of_numbers(const joga &p, float &result) {
  namespace n = numbers;
  extended golos, pres, pen, altura, peso, idade, factor;
  if (!take(p.golos, golos) || !take(p.pres, pres)) return false;
  extended s = n::add(golos, pres);
  if (s.kind != Kind::number || !take(p.pen, pen)) return false;
  s = n::add(s, n::quarter(pen));
  if (s.kind != Kind::number || !take(p.altura, altura) || !take(p.peso, peso))
    return false;
  extended t = n::add(altura, peso);
  if (t.kind != Kind::number) return false;
  s = n::add(s, n::fifth(t));
  if (s.kind != Kind::number || !take(p.idade, idade)) return false;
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
