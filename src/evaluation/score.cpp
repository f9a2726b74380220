// The score: every step in x87 extended precision, one rounding to single
// precision at the store. The arithmetic is done in software (extended.h),
// so that the score has the same bits on every target, whatever its own
// long double is. The seven steps are written once, over an arithmetic that
// each way of computing them brings: the usual player's, in line on finite
// nonzero numbers alone; the same with goals, games or penalties of 0; and
// the whole arithmetic, for any player.
#include "evaluation.h"
#include "extended.h"

namespace {

// The score's seven steps, the one statement of its formula,
//
//   (golos + pres + pen / 4 + (altura + peso) / 5 - idade) * factor,
//
// in this order, each step rounded to 64 bits as x87 rounds it. The
// arithmetic `a` gives each field as an extended value (`count` for the
// goals, games and penalties, `measure` for the height, weight and age,
// `factor` for the factor) and does each step. An arithmetic made for some
// players only refuses a field, or a difference, that it cannot go on
// with: the score is then false, and left to another.
template <class Arithmetic>
[[gnu::always_inline]] inline bool seven_steps(const joga &p, Arithmetic &a,
                                               float &score) {
  extended idade, golos, peso, altura, pres, pen, factor;
  if (!a.count(p.golos, golos) || !a.count(p.pres, pres) ||
      !a.count(p.pen, pen))
    return false;
  extended s = a.add(a.add(golos, pres), a.quarter(pen));
  if (!a.measure(p.altura, altura) || !a.measure(p.peso, peso)) return false;
  s = a.add(s, a.fifth(a.add(altura, peso)));
  if (!a.measure(p.idade, idade)) return false;
  s = a.sub(s, idade);
  if (!a.holds(s) || !a.factor(p.factor, factor)) return false;
  score = a.narrow(a.mul(s, factor));
  return true;
}

// The whole arithmetic (extended.h), for any player: zeros, infinities,
// NaNs and subnormals included. It refuses nothing.
struct AnyPlayer {
  static bool any(float f, extended &x) {
    x = x87::widen(f);
    return true;
  }
  static bool count(float f, extended &x) { return any(f, x); }
  static bool measure(float f, extended &x) { return any(f, x); }
  static bool factor(float f, extended &x) { return any(f, x); }
  static bool holds(extended) { return true; }
  static extended add(extended a, extended b) { return x87::add(a, b); }
  static extended sub(extended a, extended b) { return x87::sub(a, b); }
  static extended quarter(extended a) { return x87::quarter(a); }
  static extended fifth(extended a) { return x87::fifth(a); }
  static extended mul(extended a, extended b) { return x87::mul(a, b); }
  static float narrow(extended a) { return x87::narrow(a); }
};

// The usual player's arithmetic, on finite nonzero numbers alone
// (numbers.h): six fields that are positive normal binary32s and a normal
// factor. Each field's kind is tested once, as it is given, instead of at
// every step. The six are of sign + as stated, so that the steps on them
// are chosen as they are compiled: sums of positive numbers have no signs
// to compare and cannot cancel. Only the age's difference can, to a zero,
// the one result here that is no finite nonzero number: it is refused.
struct UsualPlayer {
  static bool positive(float f, extended &x) {
    x = numbers::widen(bits_of(f));
    x.neg = false;
    return numbers::positive_normal(bits_of(f));
  }
  static bool count(float f, extended &x) { return positive(f, x); }
  static bool measure(float f, extended &x) { return positive(f, x); }
  static bool factor(float f, extended &x) {
    x = numbers::widen(bits_of(f));
    return numbers::normal(bits_of(f));
  }
  static bool holds(extended a) { return a.kind == Kind::finite_nonzero; }
  // In line, as numbers::add is: the score takes five additions.
  [[gnu::always_inline]] static extended add(extended a, extended b) {
    return numbers::add(a, b);
  }
  [[gnu::always_inline]] static extended sub(extended a, extended b) {
    return numbers::sub(a, b);
  }
  static extended quarter(extended a) { return numbers::quarter(a); }
  static extended fifth(extended a) { return numbers::fifth(a); }
  static extended mul(extended a, extended b) { return numbers::mul(a, b); }
  static float narrow(extended a) { return numbers::narrow(a); }
};

// The usual player's arithmetic with goals, games or penalties of +0 too,
// as a player who has played little has them: a +0 added to a number
// leaves it as it is, so the sums leave the zeros out.
struct PlayerWithZeros : UsualPlayer {
  static bool count(float f, extended &x) {
    if (bits_of(f) != 0) return positive(f, x);
    x = {0, 0, Kind::zero, false};
    return true;
  }
  [[gnu::always_inline]] static extended add(extended a, extended b) {
    // The term added is tested first: after the first sum, it is the one
    // that may be +0, the sum being +0 only where every count is.
    if (b.kind == Kind::zero) return a;
    if (a.kind == Kind::zero) return b;
    return numbers::add(a, b);
  }
};

// Out of line, so that the usual player's path is not burdened.
[[gnu::noinline]] bool score_with_zeros(const joga &p, float &score) {
  PlayerWithZeros a;
  return seven_steps(p, a, score);
}

// AnyPlayer refuses nothing, so the steps always give the score.
[[gnu::noinline]] float score_of_any(const joga &p) {
  AnyPlayer a;
  float score = 0;
  seven_steps(p, a, score);
  return score;
}

} // namespace

float score(const joga &p) {
  UsualPlayer usual;
  float result;
  if (seven_steps(p, usual, result) || score_with_zeros(p, result))
    return result;
  return score_of_any(p);
}
