// The score: every step in x87 extended precision, one rounding to single
// precision at the store. The arithmetic is done in software (extended.h),
// so that the score has the same bits on every target, whatever its own
// long double is.
#include "evaluation.h"
#include "extended.h"

float score(const joga &p) {
  extended s = add(widen(p.golos), widen(p.pres));
  s = add(s, quarter(widen(p.pen)));
  extended t = add(widen(p.altura), widen(p.peso));
  s = add(s, fifth(t));
  s = sub(s, widen(p.idade));
  s = mul(s, widen(p.factor));
  return narrow(s);
}
