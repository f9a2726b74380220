// The score in software (extended.h) against the same seven steps in x87
// hardware long double: equal bit for bit, any NaN equal to any NaN. The
// cases are shared out among one process per CPU this process may run on.
//
//   score_sweep [stride]   checks every stride-th case of each part
//                          (default 1: all of them)
//
// The parts: sets of seven operands from eight generators, and every bit
// pattern of one field with the others fixed. Where long double is not x87's
// 80-bit format there is nothing to compare with: the sweep says so and
// exits with 77, the skip code.
#include "evaluation.h"
#include "extended.h"
#include "score_in_long_double.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if LDBL_MANT_DIG == 64

namespace {

bool same(float a, float b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// splitmix64: every case has its own stream, so that any stride and any
// number of processes check the same cases.
struct rng {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = state += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int in(int lo, int hi) {
    return lo + static_cast<int>(next() % (hi - lo + 1));
  }
  bool coin() { return next() & 1; }
};

float bits(std::uint32_t b) {
  return std::bit_cast<float>(b);
}

float pow2(int e) {
  return std::ldexp(1.0f, e);
}

// A random significand with exponent e (a normal binary32 exponent).
float with_exponent(rng &r, int e, bool negative = false) {
  auto field = static_cast<std::uint32_t>(e + 127) << 23;
  return bits((negative ? 0x80000000u : 0) | field |
              static_cast<std::uint32_t>(r.next() & 0x7fffff));
}

// A number as an operator types it: lo to hi with up to three decimals,
// rounded once to binary32 (the integer and the power of ten are exact).
float typed(rng &r, int lo, int hi) {
  static const int scales[] = {1, 10, 100, 1000};
  int scale = scales[r.next() % 4];
  auto span = static_cast<std::uint64_t>(hi - lo) * scale + 1;
  auto n = static_cast<std::int64_t>(lo) * scale +
           static_cast<std::int64_t>(r.next() % span);
  return static_cast<float>(n) / static_cast<float>(scale);
}

void typed_player(rng &r, joga &p) {
  p.idade = typed(r, 15, 45);
  p.altura = typed(r, 150, 210);
  p.peso = typed(r, 50, 130);
  p.golos = typed(r, 0, 80);
  p.pres = typed(r, 0, 80);
  p.pen = typed(r, 0, 400);
  p.factor = typed(r, 0, 3);
}

// The first four steps in hardware, to build cases around them.
long double bracket(const joga &p) {
  long double s = static_cast<long double>(p.golos) + p.pres;
  s = s + p.pen / 4.0L;
  long double t = static_cast<long double>(p.altura) + p.peso;
  return s + t / 5.0L;
}

void random_bits(rng &r, joga &p) {
  for (float *f :
       {&p.idade, &p.altura, &p.peso, &p.golos, &p.pres, &p.pen, &p.factor})
    *f = bits(static_cast<std::uint32_t>(r.next()));
}

// Beside the halfway point in golos (+ pres), tiny terms near half of its
// last 64-bit place, which decide whether x87 rounds up: exactly half, one
// place, or a random one a few places either side, in pen, altura or idade.
void tiny_terms(rng &r, joga &p) {
  int e = std::ilogb(p.golos);
  float tiny = 0;
  switch (r.next() % 4) {
  case 0:
    tiny = pow2(e - 64);
    break;
  case 1:
    tiny = pow2(e - 63);
    break;
  case 2:
    tiny = with_exponent(r, e - 64 + r.in(-4, 4));
    break;
  }
  p.pen = std::ldexp(r.coin() ? tiny : -tiny, 2);
  if (r.coin()) p.altura = with_exponent(r, e - 62 + r.in(-3, 3), r.coin());
  switch (r.next() % 3) {
  case 0:
    p.idade = with_exponent(r, e - 64 + r.in(-4, 4), r.coin());
    break;
  case 1:
    p.idade = p.pres;
    break;
  }
}

// A binary32 halfway point golos + pres with tiny terms beside it; the
// factor keeps the halfway point (a power of two, or one that makes the
// result subnormal) or moves it.
void halfway_tiny(rng &r, joga &p) {
  p = {};
  int e = r.in(-80, 120);
  p.golos = with_exponent(r, e, r.coin());
  p.pres = r.coin() ? pow2(e - 24) : -pow2(e - 24);
  tiny_terms(r, p);
  switch (r.next() % 4) {
  case 0:
    p.factor = 1;
    break;
  case 1:
    p.factor = pow2(r.in(-40, 40));
    break;
  case 2:
    p.factor = typed(r, 0, 3);
    break;
  default:
    p.factor = pow2(std::max(-149, -127 - e - r.in(0, 22)));
  }
}

// A halfway point between two subnormal results, an odd multiple of 2^-150
// as golos times a power of two, with tiny terms beside it.
void subnormal_halfway(rng &r, joga &p) {
  p = {};
  int j = r.in(-120, -60);
  auto odd = static_cast<float>(2 * (r.next() % (1 << 23)) + 1);
  p.golos = std::ldexp(odd, -150 - j);
  tiny_terms(r, p);
  p.factor = pow2(j);
}

// t / 5 a power of two some 65 places above a bracket whose last bit is
// set, and an age that takes t / 5 away again: what is left shows how the
// bits that fell off in that sum were rounded. The bracket itself is a
// power of two and a term up to 66 places below it, which rounds up to the
// next power when it takes away half of the last place under it.
void rounded_off(rng &r, joga &p) {
  p = {};
  int k = r.in(-60, 40);
  p.golos = pow2(k);
  p.pres = pow2(k - r.in(55, 66)) * (r.coin() ? 1 : -1);
  if (r.next() % 4) {
    p.altura = 5 * pow2(k + r.in(62, 66)) * (r.next() % 4 ? -1 : 1);
    p.idade = p.altura / 5;
  }
  p.factor = r.coin() ? 1 : r.coin() ? pow2(r.in(-60, 60)) : typed(r, 0, 3);
}

// A bracket whose product with the factor is within a few 64-bit places of
// a binary32 halfway point, normal, subnormal or next to the overflow. The
// bracket is built from golos, pres and a third part in pen or idade.
void halfway_product(rng &r, joga &p) {
  p = {};
  float y;
  switch (r.next() % 4) {
  case 0:
    y = bits(static_cast<std::uint32_t>(r.next() % 0x01000000));
    break;
  case 1:
    y = with_exponent(r, 127);
    break;
  default:
    y = with_exponent(r, r.in(-100, 100));
  }
  float next = std::nextafter(y, INFINITY);
  long double h = std::isinf(next) ? y + 0x1p103L
                                   : (static_cast<long double>(y) + next) / 2;
  if (r.coin()) h = -h;
  float f;
  switch (r.next() % 3) {
  case 0:
    f = typed(r, 0, 3);
    break;
  case 1:
    f = with_exponent(r, r.in(-20, 20), r.coin());
    break;
  default:
    f = bits(static_cast<std::uint32_t>(r.next()));
  }
  if (!std::isfinite(f) || f == 0) f = 1.25f;
  long double s = h / f;
  for (int k = r.in(-2, 2); k != 0; k += k < 0 ? 1 : -1)
    s = std::nextafter(s, k < 0 ? -HUGE_VALL : HUGE_VALL);
  p.golos = static_cast<float>(s);
  long double rest = s - p.golos;
  p.pres = static_cast<float>(rest);
  rest -= p.pres;
  if (r.coin())
    p.pen = static_cast<float>(rest * 4);
  else
    p.idade = static_cast<float>(-rest);
  p.factor = f;
}

// An age that takes away all but the last few places of the bracket; the
// factor then brings what is left up, sometimes far.
void cancel(rng &r, joga &p) {
  if (r.coin()) {
    typed_player(r, p);
  } else {
    for (float *f : {&p.altura, &p.peso, &p.golos, &p.pres, &p.pen})
      *f = with_exponent(r, r.in(-30, 30), r.next() % 4 == 0);
  }
  p.idade = static_cast<float>(bracket(p));
  for (int k = r.in(-2, 2); k != 0; k += k < 0 ? 1 : -1)
    p.idade = std::nextafter(p.idade, k < 0 ? -INFINITY : INFINITY);
  switch (r.next() % 3) {
  case 0:
    p.factor = typed(r, 0, 3);
    break;
  case 1:
    p.factor = pow2(r.in(0, 100));
    break;
  default:
    p.factor = with_exponent(r, r.in(-60, 127), r.coin());
  }
}

// Each field one of the values at the edges: zeros, infinities, NaNs quiet
// and signalling, subnormals, the extremes, or an ordinary number.
void specials(rng &r, joga &p) {
  for (float *f :
       {&p.idade, &p.altura, &p.peso, &p.golos, &p.pres, &p.pen, &p.factor}) {
    auto random = static_cast<std::uint32_t>(r.next());
    std::uint32_t b;
    switch (r.next() % 16) {
    case 0:
      b = 0;
      break;
    case 1:
      b = 0x80000000u;
      break;
    case 2:
      b = 0x7f800000u;
      break;
    case 3:
      b = 0xff800000u;
      break;
    case 4:
      b = 0x7fc00000u;
      break;
    case 5:
      b = 0x7f800000u | (random & 0x807fffffu) | 1;
      break;
    case 6:
      b = 0xffffffffu;
      break;
    case 7:
      b = 1;
      break;
    case 8:
      b = 0x7fffff;
      break;
    case 9:
      b = random & 0x7fffff;
      break;
    case 10:
      b = 0x800000;
      break;
    case 11:
      b = 0x7f7fffff;
      break;
    case 12:
      b = 0x3f800000;
      break;
    case 13:
      b = random;
      break;
    case 14:
      b = std::bit_cast<std::uint32_t>(with_exponent(r, r.in(-126, 127)));
      break;
    default:
      b = std::bit_cast<std::uint32_t>(typed(r, 0, 400));
    }
    if (r.coin()) b ^= 0x80000000u;
    *f = bits(b);
  }
}

// The one-field parts take the penalties, divided by 4, the age, which
// cancels, and the factor, which scales the rest: the goals, the games, the
// height and the weight only add, as the penalties do, and would take CI
// 40 % longer for little more.
//
// The player every one-field part starts from: no field of it is exact in
// few bits, and its score 123.72 is among those that 53-bit and 113-bit
// evaluations change.
constexpr joga background = {37, 15.02f, 119, 152.3f, 38, 114.8f, 1.25f, ""};

template <float joga::*field> void every(std::uint64_t k, joga &p) {
  p = background;
  p.*field = bits(static_cast<std::uint32_t>(k));
}

template <void (*make)(rng &, joga &), std::uint64_t stream>
void generated(std::uint64_t k, joga &p) {
  rng r{(k << 3 | stream) * 0x2545f4914f6cdd1dULL};
  make(r, p);
}

struct part {
  const char *name;
  std::uint64_t cases;
  void (*make)(std::uint64_t k, joga &p);
};

constexpr std::uint64_t sets = 1ULL << 27;
constexpr std::uint64_t all = 1ULL << 32;

const part parts[] = {
    {"random bit patterns", sets, generated<random_bits, 0>},
    {"typed decimals", sets, generated<typed_player, 1>},
    {"halfway plus a tiny term", sets, generated<halfway_tiny, 2>},
    {"subnormal halfway, tiny term", sets, generated<subnormal_halfway, 6>},
    {"bits 65 places down", sets, generated<rounded_off, 7>},
    {"halfway after the product", sets, generated<halfway_product, 3>},
    {"age cancelling the sum", sets, generated<cancel, 4>},
    {"edges: 0, inf, nan, subnormal", sets, generated<specials, 5>},
    {"every pen", all, every<&joga::pen>},
    {"every factor", all, every<&joga::factor>},
    {"every idade", all, every<&joga::idade>},
};
constexpr int count = sizeof parts / sizeof parts[0];

struct tally {
  std::uint64_t checked[count];
  std::uint64_t differ[count];
};

void report_difference(const joga &p, float soft, float hard) {
  std::fprintf(stderr,
               "differ: idade %a golos %a peso %a altura %a pres %a pen %a "
               "factor %a: software %a, hardware %a\n",
               p.idade, p.golos, p.peso, p.altura, p.pres, p.pen, p.factor,
               soft, hard);
}

// Checks this worker's share of every part.
void work(int w, int workers, std::uint64_t stride, tally &t) {
  int shown = 0;
  for (int n = 0; n < count; ++n) {
    std::uint64_t steps = (parts[n].cases + stride - 1) / stride;
    std::uint64_t first = steps * w / workers, last = steps * (w + 1) / workers;
    for (std::uint64_t s = first; s < last; ++s) {
      joga p;
      parts[n].make(s * stride, p);
      float soft = score(p), hard = score_in_long_double(p);
      ++t.checked[n];
      if (!same(soft, hard)) {
        ++t.differ[n];
        if (shown++ < 5) report_difference(p, soft, hard);
      }
    }
  }
}

// The CPUs this process may run on.
int cpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int n = CPU_COUNT(&set);
  return n > 0 ? n : 1;
}

// x87 in its default mode: a 64-bit significand, not 53 or 24.
bool extended_mode() {
  volatile long double one = 1, tiny = 0x1p-63L;
  return one + tiny != one;
}

} // namespace

int main(int argc, char **argv) {
  std::uint64_t stride = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
  if (stride == 0) stride = 1;
  if (!extended_mode()) {
    std::printf("skipped: x87 does not compute with a 64-bit significand\n");
    return 77;
  }
  int workers = cpus();
  auto start = std::chrono::steady_clock::now();
  void *shared = mmap(nullptr, sizeof(tally) * workers, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return 2;
  auto *tallies = static_cast<tally *>(shared);
  std::vector<pid_t> pids;
  for (int w = 0; w < workers; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      work(w, workers, stride, tallies[w]);
      _exit(0);
    }
    pids.push_back(pid);
  }
  int failed = 0;
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  std::uint64_t checked = 0, differ = 0;
  for (int n = 0; n < count; ++n) {
    std::uint64_t c = 0, d = 0;
    for (int w = 0; w < workers; ++w) {
      c += tallies[w].checked[n];
      d += tallies[w].differ[n];
    }
    std::printf("  %-32s %12llu cases, %llu differ\n", parts[n].name,
                static_cast<unsigned long long>(c),
                static_cast<unsigned long long>(d));
    checked += c;
    differ += d;
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  bool ok = failed == 0 && differ == 0;
  std::printf("%llu cases in steps of %llu, on %d processes, %.1f s: %s\n",
              static_cast<unsigned long long>(checked),
              static_cast<unsigned long long>(stride), workers, seconds,
              ok ? "software equals x87" : "DIFFERENCES");
  return ok ? 0 : 1;
}

#else

int main() {
  std::printf("skipped: long double has a %d-bit significand here, not x87's "
              "64 bits, so there is no hardware to compare the software "
              "score with\n",
              LDBL_MANT_DIG);
  return 77;
}

#endif
