// The greeting and the entry dialogue, one player after another.
#include "console.h"
#include "evaluation.h"

namespace {

// The texts are code page 850 bytes, the program's own character set, its
// accented letters written as octal escapes: \207 is ç, \240 á, \247 º and
// \306 ã.
const char banner[] =
    "Vamos fazer a avalia\207\306o dos jogadores de hockey:\n";
const char factor_prompt[] = "Digite o factor confedera\207ao:";
const char continue_prompt[] =
    "Se quiseres continuar prima 0 (zero)  se n\306o "
    "prima qualquer outro caracter: ";
const char roster_full[] =
    "J\240 atingiu o m\240ximo de jogadores(24) do programa.";

// The fields that may not be below zero, in the order they are asked for.
struct Checked {
  std::string_view prompt;
  float joga::*field;
};
const Checked checked[] = {
    {"Digite a idade do jogador:", &joga::idade},
    {"Digite a altura(cm):", &joga::altura},
    {"Digite peso(kg):", &joga::peso},
    {"Digite os golos do ultimo campeonato :", &joga::golos},
    {"Digite o numero de presen\207as no ultimo campeonato:", &joga::pres},
    {"Digite as penalidades em minutos:", &joga::pen},
};

// Asks for the name until a word that fits is given; false at end of input.
bool ask_name(joga &p) {
  for (;;) {
    write_text("Digite o nome do ");
    write_integer(j);
    write_text("\247 jogador: ");
    Read r = read_word(p.nome, sizeof p.nome);
    if (r != Read::refused) return r == Read::ok;
  }
}

// Asks for a real until a number is given, and with `checked` until it is
// not below zero; a token that is no number is dropped. False at end of input.
bool ask_real(std::string_view prompt, float &value, bool checked) {
  for (;;) {
    write_text(prompt);
    Read r = read_real(value);
    if (r == Read::end) return false;
    if (r == Read::refused)
      skip_word();
    else if (!checked || !(value < 0.0f))
      return true;
  }
}

bool ask_player(joga &p) {
  if (!ask_name(p)) return false;
  for (const Checked &c : checked)
    if (!ask_real(c.prompt, p.*c.field, true)) return false;
  return ask_real(factor_prompt, p.factor, false);
}

// Anything but the integer 0, end of input included, stops the entry.
std::int16_t ask_continue() {
  write_text(continue_prompt);
  std::int16_t answer;
  return read_integer(answer) == Read::ok ? answer : 1;
}

} // namespace

bool enter_players() {
  clear_screen();
  write_text(banner);
  cont = 1;
  x = -1;
  do {
    x = x + 1;
    j = x + 1;
    if (!ask_player(pessoa[x])) {
      x = x - 1; // the player left incomplete is dropped
      return x >= 0;
    }
    cont = ask_continue();
    media[x] = score(pessoa[x]);
    if (x == maximo - 1) {
      write_text(roster_full);
      cont = 1;
    }
  } while (cont == 0);
  return true;
}
