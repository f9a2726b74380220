// The program's texts as the operator sees them, in code page 850, to build
// the expected bytes of whole runs.
#pragma once

#include "cp850.h"

#include <string>

namespace dialogue {

const std::string banner =
    "Vamos fazer a avalia\207\306o dos jogadores de hockey:\n";
const std::string idade = "Digite a idade do jogador:";
const std::string altura = "Digite a altura(cm):";
const std::string peso = "Digite peso(kg):";
const std::string golos = "Digite os golos do ultimo campeonato :";
const std::string pres =
    "Digite o numero de presen\207as no ultimo campeonato:";
const std::string pen = "Digite as penalidades em minutos:";
const std::string factor = "Digite o factor confedera\207ao:";
const std::string cont =
    "Se quiseres continuar prima 0 (zero)  se n\306o prima "
    "qualquer outro caracter: ";
const std::string full =
    "J\240 atingiu o m\240ximo de jogadores(24) do programa.";

inline std::string name_prompt(int j) {
  return "Digite o nome do " + std::to_string(j) + "\247 jogador: ";
}

// Every prompt of the j-th player, each asked once.
inline std::string player(int j) {
  return name_prompt(j) + idade + altura + peso + golos + pres + pen + factor +
         cont;
}

// One report, from its fields as they must be shown.
inline std::string report(const std::string &nome, const std::string &media,
                          const std::string &idade, const std::string &peso,
                          const std::string &factor, const std::string &golos,
                          const std::string &pen, const std::string &pres) {
  return "A maior m\202dia \202 do " + nome + " com " + media +
         " pontos.\n Tem" + idade + " anos, pesa" + peso +
         " kilos, seu factor de confedera\207\306o \202 " + factor +
         " e no \243ltimo campeonato fez" + golos + " golos e" + pen +
         " penalidades, com" + pres + " presen\207as.";
}

// The player that the examples start from: 10 goals, 20 games, 8 minutes,
// 180 cm, 75 kg, 25 years, factor 1; the score is 58.
const std::string rui = "Rui 25 180 75 10 20 8 1 ";

// The report of a player with the example player's data under `nome`.
inline std::string example_report(const std::string &nome) {
  return report(nome, " 58.00", " 25", " 75", " 1.00", " 10", "  8", " 20");
}
const std::string rui_report = example_report("Rui");

// The example report as a terminal of 80 columns lays it out, for a name
// short enough for the first line: its second line ends before
// "campeonato", which would make it 86 columns wide.
inline std::string at_80_columns(std::string report) {
  std::size_t at = report.find(" campeonato");
  if (at != std::string::npos) report[at] = '\n';
  return report;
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
const std::string clear = "\033[H\033[2J";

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
