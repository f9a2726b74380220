// The program's texts as the operator sees them, in code page 850, to build
// the expected bytes of whole runs. Every text of the dialogue and of the
// report is here, and only here. Each text is an inline variable, one in
// the whole test program and made before any variable defined after this
// file is included: the inline functions below, which the linker takes
// from any one file, then find their texts made whichever file's variables
// call them.
#pragma once

#include "cp850.h"

#include <string>

namespace dialogue {

inline const std::string banner =
    "Vamos fazer a avalia\207\306o dos jogadores de hockey:\n";
inline const std::string idade = "Digite a idade do jogador:";
inline const std::string altura = "Digite a altura(cm):";
inline const std::string peso = "Digite peso(kg):";
inline const std::string golos = "Digite os golos do ultimo campeonato :";
inline const std::string pres =
    "Digite o numero de presen\207as no ultimo campeonato:";
inline const std::string pen = "Digite as penalidades em minutos:";
inline const std::string factor = "Digite o factor confedera\207ao:";
inline const std::string cont =
    "Se quiseres continuar prima 0 (zero)  se n\306o prima "
    "qualquer outro caracter: ";
inline const std::string full =
    "J\240 atingiu o m\240ximo de jogadores(24) do programa.";

inline std::string name_prompt(int j) {
  return "Digite o nome do " + std::to_string(j) + "\247 jogador: ";
}

// Every prompt of the j-th player, each asked once.
inline std::string player(int j) {
  return name_prompt(j) + idade + altura + peso + golos + pres + pen + factor +
         cont;
}

// What hockey.exe writes once the report is shown in a console of its own,
// before it waits for Enter.
inline const std::string prima_enter = "Prima Enter para sair.";

// The report's opening, before the name.
inline const std::string report_opening = "A maior m\202dia \202 do ";

// The report's texts after the name: each comes before a field (the score,
// the age, the weight, the factor, the goals, the penalties, the games), and
// the last ends the report.
inline const std::string report_texts[] = {
    " com ",
    " pontos.\n Tem",
    " anos, pesa",
    " kilos, seu factor de confedera\207\306o \202 ",
    " e no \243ltimo campeonato fez",
    " golos e",
    " penalidades, com",
    " presen\207as."};

// A player's fields as the report shows them, in the order of the player
// record (the height is not shown), then the score.
struct Shown {
  std::string idade, golos, peso, pres, pen, factor, nome, media;
};

// One report, from its fields as they must be shown.
inline std::string report(const Shown &p) {
  const std::string *t = report_texts;
  return report_opening + p.nome + t[0] + p.media + t[1] + p.idade + t[2] +
         p.peso + t[3] + p.factor + t[4] + p.golos + t[5] + p.pen + t[6] +
         p.pres + t[7];
}

// The player that the examples start from: 25 years, 10 goals, 75 kg,
// 180 cm, 20 games, 8 minutes, factor 1; the score is 58. The answers come
// in the order of the prompts.
inline const std::string rui = "Rui 25 180 75 10 20 8 1 ";

// The example player's fields as the report shows them, under `nome`.
inline Shown example(const std::string &nome) {
  return {" 25", " 10", " 75", " 20", "  8", " 1.00", nome, " 58.00"};
}

// The report of a player with the example player's data under `nome`.
inline std::string example_report(const std::string &nome) {
  return report(example(nome));
}

// The same with another factor, as shown, and so another score.
inline std::string example_report(const std::string &nome,
                                  const std::string &factor,
                                  const std::string &media) {
  Shown p = example(nome);
  p.factor = factor;
  p.media = media;
  return report(p);
}
inline const std::string rui_report = example_report("Rui");

// The example report as a terminal of 80 columns lays it out, for a name
// short enough for the first line: its second line ends before
// "campeonato", which would make it 86 columns wide.
inline std::string at_80_columns(std::string report) {
  std::size_t at = report.find(" campeonato");
  if (at != std::string::npos) report[at] = '\n';
  return report;
}

// The first word of `text`, which tells where it stands.
inline std::string first_word(const std::string &text) {
  return text.substr(0, text.find(' '));
}

// `text` with its line ends as a terminal shows them: CR LF.
inline std::string on_terminal(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The sequence that homes the cursor and clears the screen.
inline const std::string clear = "\033[H\033[2J";

// `text` in UTF-8, as --encoding=utf-8 has it.
inline std::string utf8(const std::string &text) {
  std::string out;
  for (char c : text) {
    char character[3];
    out.append(character,
               cp850_to_utf8(static_cast<unsigned char>(c), character));
  }
  return out;
}

} // namespace dialogue
