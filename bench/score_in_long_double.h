// The score's seven steps in the hardware's long double: x87's 80-bit
// format on x86, another format elsewhere. The score sweep holds the
// software score to it bit for bit where it is x87's, and the
// microbenchmark times it beside the software score. It lives with the
// benchmarks, which include nothing from tests/, so that both may include
// it.
#pragma once

#include "roster.h"

inline float score_in_long_double(const joga &p) {
  long double s = static_cast<long double>(p.golos) + p.pres;
  s = s + p.pen / 4.0L;
  long double t = static_cast<long double>(p.altura) + p.peso;
  s = s + t / 5.0L;
  s = s - p.idade;
  s = s * p.factor;
  return static_cast<float>(s);
}
