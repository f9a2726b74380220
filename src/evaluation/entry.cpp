// The greeting and the entry dialogue, one player after another.
#include "console.h"
#include "evaluation.h"

namespace {

// The texts are code page 850 bytes, the program's own character set, its
// accented letters written as octal escapes: \207 is ç, \240 á, \247 º and
// \306 ã. Each is a fixed text (_text), which brings its UTF-8 form along.
const Text &banner =
    "Vamos fazer a avalia\207\306o dos jogadores de hockey:\n"_text;
const Text &factor_prompt = "Digite o factor confedera\207ao:"_text;
const Text &continue_prompt = "Se quiseres continuar prima 0 (zero)  se n\306o "
                              "prima qualquer outro caracter: "_text;
const Text &roster_full =
    "J\240 atingiu o m\240ximo de jogadores(24) do programa."_text;

// The fields that may not be below zero, in the order they are asked for.
struct Checked {
  Text prompt;
  float joga::*field;
};
const Checked checked[] = {
    {"Digite a idade do jogador:"_text, &joga::idade},
    {"Digite a altura(cm):"_text, &joga::altura},
    {"Digite peso(kg):"_text, &joga::peso},
    {"Digite os golos do ultimo campeonato :"_text, &joga::golos},
    {"Digite o numero de presen\207as no ultimo campeonato:"_text, &joga::pres},
    {"Digite as penalidades em minutos:"_text, &joga::pen},
};

// Asks for the name until a word that fits is given; false at end of input.
bool ask_name(joga &p) {
  for (;;) {
    write_text("Digite o nome do "_text);
    write_integer(j);
    write_text("\247 jogador: "_text);
    Read r = read_word(p.nome, sizeof p.nome);
    if (r != Read::refused) return r == Read::ok;
  }
}

// Asks for a real until a number is given, and with `checked` until it is
// not below zero; a token that is no number is dropped. False at end of input.
bool ask_real(const Text &prompt, float &value, bool checked) {
  for (;;) {
    write_text(prompt);
    Read r =
        checked ? read_real_not_below_zero(value, prompt) : read_real(value);
    if (r != Read::refused) return r == Read::ok;
    skip_word();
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
