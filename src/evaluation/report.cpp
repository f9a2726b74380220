// The best-score report: the largest score, a clear screen and one report
// for every player who has it, in entry order, each a paragraph of its own.
#include "bits.h"
#include "console.h"
#include "evaluation.h"

namespace {

// Not-a-number ranks below every number, so a run with a player always has
// a best score to report. It is told by its bits, never compared: some x87
// emulators find a NaN below zero and equal to itself.
bool below(float a, float b) {
  if (is_nan(a)) return !is_nan(b);
  return !is_nan(b) && a < b;
}

bool same(float a, float b) {
  return is_nan(a) ? is_nan(b) : a == b;
}

// The report's text, fixed texts in code page 850 as the dialogue's: \202 is
// é, \207 ç, \243 ú and \306 ã.
void write_report(const joga &p, float m) {
  write_text("A maior m\202dia \202 do "_text);
  write_text(p.nome);
  write_text(" com "_text);
  write_real(m, 6, 2);
  write_text(" pontos.\n Tem"_text);
  write_real(p.idade, 3, 0);
  write_text(" anos, pesa"_text);
  write_real(p.peso, 3, 0);
  write_text(" kilos, seu factor de confedera\207\306o \202 "_text);
  write_real(p.factor, 5, 2);
  write_text(" e no \243ltimo campeonato fez"_text);
  write_real(p.golos, 3, 0);
  write_text(" golos e"_text);
  write_real(p.pen, 3, 0);
  write_text(" penalidades, com"_text);
  write_real(p.pres, 3, 0);
  write_text(" presen\207as."_text);
}

} // namespace

void report() {
  maior = media[0];
  for (i = 0; i <= x; i++)
    if (!below(media[i], maior)) maior = media[i];
  clear_screen();
  for (i = 0; i <= x; i++)
    if (same(media[i], maior)) {
      start_paragraph();
      write_report(pessoa[i], media[i]);
    }
}
