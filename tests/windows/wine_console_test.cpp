// hockey.exe in a Windows console: wine gives it a real console on a
// pseudo-terminal, whose UTF-8 it translates to and from the UTF-16 that the
// program reads and writes. Texts with accents both ways, a character that
// code page 850 lacks, the screen cleared, and the console modes as found
// after the run, whether it ends by itself or by Ctrl-C.
#include "pty_session.h"

#include <gtest/gtest.h>

#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// wine draws the console in the terminal's UTF-8 (from LANG); Enter reaches
// the console as a carriage return.
const std::vector<std::string> console = {"TERM=xterm", "LANG=C.UTF-8"};

const std::string clear = "\033[H\033[2J";
const std::string banner = "Vamos fazer a avaliação dos jogadores de hockey:";
const std::string name_prompt = "Digite o nome do 1º jogador: ";
const std::string idade = "Digite a idade do jogador:";
const std::string numbers = "Digite a altura(cm):Digite peso(kg):Digite os "
                            "golos do ultimo campeonato :Digite o numero de "
                            "presenças no ultimo campeonato:Digite as "
                            "penalidades em minutos:Digite o factor "
                            "confederaçao:";
const std::string cont = "Se quiseres continuar prima 0 (zero)  se não prima "
                         "qualquer outro caracter: ";

std::string report(const std::string &nome) {
  return "A maior média é do " + nome +
         " com  58.00 pontos. Tem 25 anos, pesa 75 kilos, seu factor de "
         "confederação é  1.00 e no último campeonato fez 10 golos e  8 "
         "penalidades, com 20 presenças.";
}

// What the terminal shows, as one line. wine draws the console with control
// sequences of its own (the cursor hidden and shown, erase to the end of the
// line, the cursor moved over blanks) and breaks lines at 80 columns: those
// are taken out, the blanks put back and the line ends dropped. The
// program's clear-screen sequence passes through wine as it is, and stays.
std::string shown(const std::string &seen) {
  std::string text;
  for (std::size_t k = 0; k < seen.size(); ++k) {
    char c = seen[k];
    if (c == '\r' || c == '\n') continue;
    if (c != '\033' || k + 1 == seen.size() || seen[k + 1] != '[') {
      text += c;
      continue;
    }
    std::size_t end = k + 2;
    while (end < seen.size() && (seen[end] < '@' || seen[end] > '~')) ++end;
    if (end == seen.size()) break;
    std::string parameters = seen.substr(k + 2, end - k - 2);
    if (seen[end] == 'C')
      text.append(parameters.empty() ? 1 : std::stoul(parameters), ' ');
    else if (seen[end] == 'H' || seen[end] == 'J')
      text += seen.substr(k, end - k + 1);
    k = end;
  }
  return text;
}

// Starts the program on a pseudo-terminal and waits for the name prompt and
// for wine's console to take the keys: it sets the terminal raw a moment
// after the program's first output, and keys typed before would be echoed
// and translated by the terminal itself.
bool start(PtySession &s, const std::vector<std::string> &environment) {
  s = start_on_pty(environment);
  if (!wait_for(s, "jogador:")) return false;
  for (int tries = 0; tries < 10000; ++tries) {
    termios t{};
    if (tcgetattr(s.master, &t) == 0 && (t.c_lflag & ECHO) == 0) return true;
    usleep(1000);
  }
  return false;
}

// Types one answer line and waits until the program asks `next`.
void answer(PtySession &s, const std::string &line, const std::string &next) {
  std::size_t from = s.seen.size();
  type(s, line + "\r");
  ASSERT_TRUE(wait_for(s, next, from)) << shown(s.seen);
}

TEST(Console, BannerPromptsAndReportShowWithAccents) {
  PtySession s;
  ASSERT_TRUE(start(s, console)) << s.seen;
  answer(s, "Rui 25 180 75 10 20 8 1", "caracter:");
  type(s, "1\r");
  EXPECT_EQ(finish(s), 0);
  EXPECT_EQ(shown(s.seen), clear + banner + name_prompt +
                               "Rui 25 180 75 10 20 8 1" + idade + numbers +
                               cont + "1" + clear + report("Rui"));
}

TEST(Console, TypedAccentedNameComesBackInTheReport) {
  PtySession s;
  ASSERT_TRUE(start(s, console)) << s.seen;
  answer(s, "JoãoÇé 25 180 75 10 20 8 1", "caracter:");
  type(s, "1\r");
  EXPECT_EQ(finish(s), 0);
  std::string screen = shown(s.seen);
  EXPECT_EQ(screen.substr(screen.rfind(clear) + clear.size()),
            report("JoãoÇé"));
}

TEST(Console, CharacterOutsideTheCodePageIsRefused) {
  // The name is asked for again, and a token holding one is no number.
  PtySession s;
  ASSERT_TRUE(start(s, console)) << s.seen;
  answer(s, "a€ő", "jogador:");
  answer(s, "Ana €25", idade);
  answer(s, "25 180 75 10 20 8 1", "caracter:");
  type(s, "1\r");
  EXPECT_EQ(finish(s), 0);
  EXPECT_EQ(shown(s.seen), clear + banner + name_prompt + "a€ő" + name_prompt +
                               "Ana €25" + idade + idade +
                               "25 180 75 10 20 8 1" + numbers + cont + "1" +
                               clear + report("Ana"));
}

// Under the launcher that types `keys` into the console's input ahead of
// the run and reports the console modes and the status after it.
std::vector<std::string> watched(const std::string &keys = "") {
  std::vector<std::string> e = console;
  e.push_back("HOCKEY_CONSOLE_RUN=1");
  if (!keys.empty()) e.push_back("HOCKEY_CONSOLE_KEYS=" + keys);
  return e;
}

// The status that the launcher reports after a run on `keys` alone.
std::string status_after(const std::string &keys) {
  PtySession s = start_on_pty(watched(keys));
  finish(s);
  std::string screen = shown(s.seen);
  std::size_t at = screen.rfind("modes kept, status ");
  return at == std::string::npos ? screen : screen.substr(at + 19);
}

TEST(Console, CtrlZThenEnterAtTheStartOfALineEndsTheInput) {
  // Before any player: status 1. After a complete one: the report and
  // status 0, where a run that took Ctrl-Z for a name would wait for more.
  EXPECT_EQ(status_after("\032\rRui 25 180 75 10 20 8 1 1\r"), "0x1");
  EXPECT_EQ(status_after("Rui 25 180 75 10 20 8 1 0\r\032\r"), "0x0");
  // Anywhere else it is an ordinary character: here, in a name.
  EXPECT_EQ(status_after("R\032i 25 180 75 10 20 8 1 1\r"), "0x0");
}

TEST(Console, RunLeavesTheConsoleModesAsFound) {
  PtySession s;
  ASSERT_TRUE(start(s, watched())) << s.seen;
  answer(s, "Rui 25 180 75 10 20 8 1", "caracter:");
  type(s, "1\r");
  EXPECT_EQ(finish(s), 0);
  EXPECT_NE(shown(s.seen).find(report("Rui") + "modes kept, status 0x0"),
            std::string::npos)
      << shown(s.seen);
}

TEST(Console, CtrlCEndsTheRunWithTheConsoleModesAsFound) {
  PtySession s;
  ASSERT_TRUE(start(s, watched())) << s.seen;
  type(s, "\003");
  EXPECT_EQ(finish(s), 0);
  // STATUS_CONTROL_C_EXIT, as the system's own handler ends a run.
  EXPECT_NE(shown(s.seen).find(name_prompt + "modes kept, status 0xc000013a"),
            std::string::npos)
      << shown(s.seen);

  // wine hands Linux the low byte of the status.
  PtySession t;
  ASSERT_TRUE(start(t, console)) << t.seen;
  type(t, "\003");
  EXPECT_EQ(finish(t), 0x3A);
}

} // namespace
