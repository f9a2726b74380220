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

// The same steps for the usual player, seven normal fields, on numbers
// alone: the kinds are tested once, here, instead of at every step. False,
// and the score left to score_of_any, when a field is no normal number or a
// sum cancels to zero.
bool score_of_numbers(const joga &p, float &result) {
  namespace n = numbers;
  std::uint32_t golos = n::bits_of(p.golos), pres = n::bits_of(p.pres),
                pen = n::bits_of(p.pen), altura = n::bits_of(p.altura),
                peso = n::bits_of(p.peso), idade = n::bits_of(p.idade),
                factor = n::bits_of(p.factor);
  if (!(n::normal(golos) && n::normal(pres) && n::normal(pen) &&
        n::normal(altura) && n::normal(peso) && n::normal(idade) &&
        n::normal(factor)))
    return false;
  extended s = n::add(n::widen(golos), n::widen(pres));
  if (s.kind != Kind::number) return false;
  s = n::add(s, n::quarter(n::widen(pen)));
  if (s.kind != Kind::number) return false;
  extended t = n::add(n::widen(altura), n::widen(peso));
  if (t.kind != Kind::number) return false;
  s = n::add(s, n::fifth(t));
  if (s.kind != Kind::number) return false;
  s = n::sub(s, n::widen(idade));
  if (s.kind != Kind::number) return false;
  result = n::narrow(n::mul(s, n::widen(factor)));
  return true;
}

} // namespace

float score(const joga &p) {
  float result;
  return score_of_numbers(p, result) ? result : score_of_any(p);
}
