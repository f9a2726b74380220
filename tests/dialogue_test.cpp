// Whole runs of the program with redirected input and output, byte for byte:
// the greeting, the prompts, the refusals, the continue question, the full
// roster and the end of input.
#include "dialogue.h"
#include "run_binary.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace dialogue;

namespace {

TEST(Dialogue, OnePlayerFromGreetingToReport) {
  Outcome run = run_hockey(rui + "1\n");
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
  EXPECT_EQ(run.status, 0);
}

TEST(Dialogue, AnswerZeroAsksForTheNextPlayer) {
  // The second player scores less, so only the first is reported.
  for (const char *zero : {"0", "00", "+0", "-0", "0x0", "0X0"}) {
    Outcome run = run_hockey(rui + zero + "\nAna 30 0 0 0 0 0 1 1\n");
    EXPECT_EQ(run.output, banner + player(1) + player(2) + rui_report) << zero;
  }
}

TEST(Dialogue, ZeroFollowedByMoreDigitsLeavesThemForTheNextName) {
  // 08 is the octal 0 followed by an 8: the 8 is the next player's name.
  Outcome run = run_hockey(rui + "08 30 0 0 0 0 0 1 1\n");
  EXPECT_EQ(run.output, banner + player(1) + player(2) + rui_report);
}

TEST(Dialogue, AnythingButZeroEndsTheEntry) {
  for (const char *answer :
       {"1", "5", "-3", "x", "65536", "-65536", "0x10000", "4294967296",
        "99999999999999999999", "+", "-", "."}) {
    Outcome run = run_hockey(rui + answer + "\nAna 30 0 0 0 0 0 1 1\n");
    EXPECT_EQ(run.output, banner + player(1) + rui_report) << answer;
    EXPECT_EQ(run.status, 0);
  }
}

TEST(Dialogue, LetterEndsTheEntryAfterEarlierZeros) {
  Outcome run = run_hockey(rui + "0\n" + rui + "0\n" + rui + "n\n" + rui);
  EXPECT_EQ(run.output, banner + player(1) + player(2) + player(3) +
                            rui_report + rui_report + rui_report);
}

TEST(Dialogue, SecondWordAtTheNamePromptIsReadByTheAgePrompt) {
  // "Costa" is no number: the age prompt drops it and asks again.
  Outcome run = run_hockey("Rui Costa 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(run.output, banner + name_prompt(1) + idade + idade + altura +
                            peso + golos + pres + pen + factor + cont +
                            rui_report);
}

TEST(Dialogue, NumbersOnOneLineAnswerSeveralPrompts) {
  Outcome run = run_hockey("Rui\n25 180 75\n10\n20\n8\n1\n1\n");
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
}

TEST(Dialogue, EmptyLinesAreSkipped) {
  Outcome run = run_hockey("\n\n  \nRui\n\n\n25\n \t\n180 75 10 20 8 1\n\n1\n");
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
}

TEST(Dialogue, LongRunsOfBlanksBetweenAnswers) {
  Outcome run = run_hockey("Rui" + std::string(17, ' ') + "25" +
                           std::string(70, ' ') + "180 75 10 20 8 1 1\n");
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
}

TEST(Dialogue, NegativeValuesAreAskedForAgain) {
  Outcome run = run_hockey("Rui -1 -2 -3 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(run.output, banner + name_prompt(1) + idade + idade + idade +
                            idade + altura + peso + golos + pres + pen +
                            factor + cont + rui_report);
}

TEST(Dialogue, EveryCheckedFieldRefusesNegatives) {
  Outcome run = run_hockey("Rui 25 -180 180 -75 75 -10 10 -20 20 -8 8 1 1\n");
  EXPECT_EQ(run.output, banner + name_prompt(1) + idade + altura + altura +
                            peso + peso + golos + golos + pres + pres + pen +
                            pen + factor + cont + rui_report);
}

TEST(Dialogue, NegativeZeroIsAccepted) {
  Outcome run = run_hockey("Rui -0 0 0 0 0 0 1 1\n");
  EXPECT_EQ(run.output, banner + player(1) +
                            report("Rui", "  0.00", " -0", "  0", " 1.00",
                                   "  0", "  0", "  0"));
}

TEST(Dialogue, FactorMayBeNegative) {
  Outcome run = run_hockey("Rui 25 180 75 10 20 8 -1 1\n");
  EXPECT_EQ(run.output, banner + player(1) +
                            report("Rui", "-58.00", " 25", " 75", "-1.00",
                                   " 10", "  8", " 20"));
}

TEST(Dialogue, TwentyFourthPlayerFillsTheRoster) {
  for (const char *last : {"0", "1"}) {
    std::string input, expected = banner;
    for (int k = 1; k <= 24; ++k) {
      input += 'P' + std::to_string(k) + " 25 180 75 10 20 8 1 " +
               (k < 24 ? "0" : last) + "\n";
      expected += player(k);
    }
    input += "Extra 25 180 75 10 20 8 1 1\n"; // never asked for
    expected += full;
    for (int k = 1; k <= 24; ++k)
      expected += report('P' + std::to_string(k), " 58.00", " 25", " 75",
                         " 1.00", " 10", "  8", " 20");
    Outcome run = run_hockey(input);
    EXPECT_EQ(run.output, expected) << "last answer " << last;
    EXPECT_EQ(run.status, 0);
  }
}

TEST(Dialogue, NameOfThirtyNineCharactersIsKeptWhole) {
  std::string nome(39, 'N');
  Outcome run = run_hockey(nome + " 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(run.output, banner + player(1) +
                            report(nome, " 58.00", " 25", " 75", " 1.00", " 10",
                                   "  8", " 20"));
}

TEST(Dialogue, NameTooLongIsRefusedWhole) {
  Outcome run = run_hockey(std::string(40, 'N') + " " +
                           std::string(100000, 'M') + "\n" + rui + "1\n");
  EXPECT_EQ(run.output,
            banner + name_prompt(1) + name_prompt(1) + player(1) + rui_report);
}

TEST(Dialogue, NameWithZeroByteIsRefused) {
  Outcome run = run_hockey(std::string("R\0i ", 4) + rui + "1\n");
  EXPECT_EQ(run.output, banner + name_prompt(1) + player(1) + rui_report);
}

TEST(Dialogue, AccentedNameIsOneWord) {
  Outcome run = run_hockey("Jo\306o\207\202 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(run.output, banner + player(1) +
                            report("Jo\306o\207\202", " 58.00", " 25", " 75",
                                   " 1.00", " 10", "  8", " 20"));
}

TEST(Dialogue, TokenThatIsNoNumberIsDroppedAndAskedForAgain) {
  // 12abc: the age is 12, and the height prompt meets abc.
  Outcome run = run_hockey("Rui 12abc 180 75 10 20 8 inf 1 1\n");
  EXPECT_EQ(run.output, banner + name_prompt(1) + idade + altura + altura +
                            peso + golos + pres + pen + factor + factor + cont +
                            report("Rui", " 71.00", " 12", " 75", " 1.00",
                                   " 10", "  8", " 20"));
}

TEST(Dialogue, EndOfInputBeforeAnyPlayerIsCompleteEndsWithStatusOne) {
  struct {
    const char *input;
    std::string output;
  } cases[] = {
      {"", banner + name_prompt(1)},
      {"\n\n", banner + name_prompt(1)},
      {"Rui", banner + name_prompt(1) + idade},
      {"Rui 25 180", banner + name_prompt(1) + idade + altura + peso},
      {"Rui 25 180 75 10 20 8",
       banner + player(1).substr(0, player(1).size() - cont.size())},
      {"Rui -1", banner + name_prompt(1) + idade + idade},
      {"Rui abc", banner + name_prompt(1) + idade + idade},
  };
  for (auto &c : cases) {
    Outcome run = run_hockey(c.input);
    EXPECT_EQ(run.output, c.output) << c.input;
    EXPECT_EQ(run.status, 1) << c.input;
  }
}

TEST(Dialogue, EndOfInputAtTheContinueQuestionKeepsThePlayer) {
  Outcome run = run_hockey(rui);
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
  EXPECT_EQ(run.status, 0);
}

TEST(Dialogue, EndOfInputDropsTheIncompletePlayer) {
  Outcome run = run_hockey(rui + "0\nAna 99 0 0 0 0 0");
  EXPECT_EQ(run.output, banner + player(1) + name_prompt(2) + idade + altura +
                            peso + golos + pres + pen + factor + rui_report);
  EXPECT_EQ(run.status, 0);
}

TEST(Dialogue, UnreadableInputCountsAsEnded) {
  int directory = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  for (int input : {directory, -1}) {
    Outcome run = run_hockey_with(input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, banner + name_prompt(1));
  }
  close(directory);
}

TEST(Dialogue, OutputThatCannotBeWrittenEndsTheRun) {
  auto endless = [](int fd) {
    std::string storm = "Rui";
    for (int k = 0; k < 1000; ++k) storm += " -1";
    while (write_all(fd, storm)) {
    }
  };
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(run_hockey_fed(endless, full).status, 2);
  close(full);

  int gone[2];
  ASSERT_EQ(pipe(gone), 0);
  close(gone[0]);
  EXPECT_EQ(run_hockey_fed(endless, gone[1]).status, 2);
  close(gone[1]);
}

} // namespace
