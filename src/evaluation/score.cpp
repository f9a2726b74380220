// The score: every step in extended precision, one rounding to single
// precision at the store.
#include "evaluation.h"

#include <cfloat>

static_assert(LDBL_MANT_DIG == 64,
              "the score needs long double with a 64-bit significand (x87 "
              "extended precision); this target's long double differs");

float score(const joga &p) {
  long double s = static_cast<long double>(p.golos) + p.pres;
  s = s + p.pen / 4.0L;
  long double t = static_cast<long double>(p.altura) + p.peso;
  s = s + t / 5.0L;
  s = s - p.idade;
  s = s * p.factor;
  return static_cast<float>(s);
}
