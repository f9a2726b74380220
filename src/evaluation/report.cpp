// The best-score report: the largest score, a clear screen and one report
// for every player who has it, in entry order.
#include "console.h"
#include "evaluation.h"

#include <cmath>
#include <cstdio>

namespace {

// Not-a-number ranks below every number, so a run with a player always has
// a best score to report.
bool below(float a, float b) {
  if (std::isnan(a)) return !std::isnan(b);
  return !std::isnan(b) && a < b;
}

bool same(float a, float b) {
  return std::isnan(a) ? std::isnan(b) : a == b;
}

// A not-a-number is shown as "nan", whatever its sign bit.
double shown(float v) {
  return std::isnan(v) ? std::fabs(v) : v;
}

const char form[] =
    "A maior m\202dia \202 do %s com %6.2f pontos.\n Tem%3.0f anos, pesa%3.0f "
    "kilos, seu factor de confedera\207\306o \202 %5.2f e no \243ltimo "
    "campeonato fez%3.0f golos e%3.0f penalidades, com%3.0f presen\207as.";

// The name is at most 39 bytes and no binary32 takes more than 43
// characters in these forms, so a report always fits.
void write_report(const joga &p, float m) {
  char text[1024];
  int n = std::snprintf(text, sizeof text, form, p.nome, shown(m),
                        shown(p.idade), shown(p.peso), shown(p.factor),
                        shown(p.golos), shown(p.pen), shown(p.pres));
  if (n > 0) write_text(text, static_cast<std::size_t>(n));
}

} // namespace

void report() {
  maior = media[0];
  for (i = 0; i <= x; i++)
    if (!below(media[i], maior)) maior = media[i];
  clear_screen();
  for (i = 0; i <= x; i++)
    if (same(media[i], maior)) write_report(pessoa[i], media[i]);
}
