// Whole runs of the program with redirected input and output, byte for byte:
// the greeting, the prompts, the refusals, the continue question, the full
// roster and the end of input.
#include "dialogue.h"
#include "redirected_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace dialogue;

namespace {

// Every dialogue runs twice: in code page 850, and with --encoding=utf-8,
// its input and its expected output translated to UTF-8.
class Dialogue : public testing::TestWithParam<bool> {
protected:
  // The run on `input`; with UTF-8, its output is translated back to code
  // page 850 for the comparison once it is known to be UTF-8 that
  // translates back and forth unchanged: then the output equals the expected
  // text translated to UTF-8 exactly when the output translated back equals
  // the expected text.
  Outcome run_hockey(std::string_view input) {
    if (!GetParam()) return ::run_hockey(input);
    Invoked run =
        run_hockey_args({"--encoding=utf-8"}, utf8(std::string(input)));
    EXPECT_EQ(run.error, "");
    Outcome outcome;
    outcome.status = run.status;
    outcome.output = run.output;
    std::size_t used;
    outcome.output.resize(utf8_to_cp850(outcome.output.data(),
                                        outcome.output.size(), true, &used));
    EXPECT_EQ(utf8(outcome.output), run.output) << "not UTF-8 of code page 850";
    return outcome;
  }
};

INSTANTIATE_TEST_SUITE_P(Encodings, Dialogue, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                           return info.param ? "utf8" : "cp850";
                         });

TEST_P(Dialogue, OnePlayerFromGreetingToReport) {
  Outcome run = run_hockey(rui + "1\n");
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
  EXPECT_EQ(run.status, 0);
}

TEST_P(Dialogue, AnswerZeroAsksForTheNextPlayer) {
  // The second player scores less, so only the first is reported.
  for (const char *zero : {"0", "00", "+0", "-0", "0x0", "0X0"}) {
    Outcome run = run_hockey(rui + zero + "\nAna 30 0 0 0 0 0 1 1\n");
    EXPECT_EQ(run.output, banner + player(1) + player(2) + rui_report) << zero;
  }
}

TEST_P(Dialogue, ZeroFollowedByMoreDigitsLeavesThemForTheNextName) {
  // 08 is the octal 0 followed by an 8: the 8 is the next player's name.
  Outcome run = run_hockey(rui + "08 30 0 0 0 0 0 1 1\n");
  EXPECT_EQ(run.output, banner + player(1) + player(2) + rui_report);
}

TEST_P(Dialogue, AnythingButZeroEndsTheEntry) {
  for (const char *answer :
       {"1", "5", "-3", "x", "65536", "-65536", "0x10000", "4294967296",
        "99999999999999999999", "+", "-", "."}) {
    Outcome run = run_hockey(rui + answer + "\nAna 30 0 0 0 0 0 1 1\n");
    EXPECT_EQ(run.output, banner + player(1) + rui_report) << answer;
    EXPECT_EQ(run.status, 0);
  }
}

TEST_P(Dialogue, LetterEndsTheEntryAfterEarlierZeros) {
  Outcome run = run_hockey(rui + "0\n" + rui + "0\n" + rui + "n\n" + rui);
  EXPECT_EQ(run.output, banner + player(1) + player(2) + player(3) +
                            rui_report + rui_report + rui_report);
}

TEST_P(Dialogue, SecondWordAtTheNamePromptIsReadByTheAgePrompt) {
  // "Costa" is no number: the age prompt drops it and asks again.
  Outcome run = run_hockey("Rui Costa 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(run.output, banner + name_prompt(1) + idade + idade + altura +
                            peso + golos + pres + pen + factor + cont +
                            rui_report);
}

TEST_P(Dialogue, NumbersOnOneLineAnswerSeveralPrompts) {
  Outcome run = run_hockey("Rui\n25 180 75\n10\n20\n8\n1\n1\n");
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
}

TEST_P(Dialogue, EmptyLinesAreSkipped) {
  Outcome run = run_hockey("\n\n  \nRui\n\n\n25\n \t\n180 75 10 20 8 1\n\n1\n");
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
}

TEST_P(Dialogue, LongRunsOfBlanksBetweenAnswers) {
  Outcome run = run_hockey("Rui" + std::string(17, ' ') + "25" +
                           std::string(70, ' ') + "180 75 10 20 8 1 1\n");
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
}

TEST_P(Dialogue, NegativeValuesAreAskedForAgain) {
  Outcome run = run_hockey("Rui -1 -2 -3 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(run.output, banner + name_prompt(1) + idade + idade + idade +
                            idade + altura + peso + golos + pres + pen +
                            factor + cont + rui_report);
}

TEST_P(Dialogue, EveryCheckedFieldRefusesNegatives) {
  Outcome run = run_hockey("Rui 25 -180 180 -75 75 -10 10 -20 20 -8 8 1 1\n");
  EXPECT_EQ(run.output, banner + name_prompt(1) + idade + altura + altura +
                            peso + peso + golos + golos + pres + pres + pen +
                            pen + factor + cont + rui_report);
}

TEST_P(Dialogue, NegativeZeroIsAccepted) {
  Outcome run = run_hockey("Rui -0 0 0 0 0 0 1 1\n");
  EXPECT_EQ(run.output, banner + player(1) +
                            report("Rui", "  0.00", " -0", "  0", " 1.00",
                                   "  0", "  0", "  0"));
}

TEST_P(Dialogue, FactorMayBeNegative) {
  Outcome run = run_hockey("Rui 25 180 75 10 20 8 -1 1\n");
  EXPECT_EQ(run.output, banner + player(1) +
                            report("Rui", "-58.00", " 25", " 75", "-1.00",
                                   " 10", "  8", " 20"));
}

TEST_P(Dialogue, TwentyFourthPlayerFillsTheRoster) {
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
      expected += example_report('P' + std::to_string(k));
    Outcome run = run_hockey(input);
    EXPECT_EQ(run.output, expected) << "last answer " << last;
    EXPECT_EQ(run.status, 0);
  }
}

TEST_P(Dialogue, NameOfThirtyNineCharactersIsKeptWhole) {
  std::string nome(39, 'N');
  Outcome run = run_hockey(nome + " 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(run.output, banner + player(1) + example_report(nome));
}

TEST_P(Dialogue, NameTooLongIsRefusedWhole) {
  Outcome run = run_hockey(std::string(40, 'N') + " " +
                           std::string(100000, 'M') + "\n" + rui + "1\n");
  EXPECT_EQ(run.output,
            banner + name_prompt(1) + name_prompt(1) + player(1) + rui_report);
}

TEST_P(Dialogue, NameWithZeroByteIsRefused) {
  Outcome run = run_hockey(std::string("R\0i ", 4) + rui + "1\n");
  EXPECT_EQ(run.output, banner + name_prompt(1) + player(1) + rui_report);
}

TEST_P(Dialogue, NameLimitCountsCharacters) {
  // 39 accented letters are 78 bytes in UTF-8, and still a name.
  std::string nome(39, '\202');
  Outcome run = run_hockey(nome + " 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(run.output, banner + player(1) + example_report(nome));
  run = run_hockey(nome + "\202 " + rui + "1\n");
  EXPECT_EQ(run.output, banner + name_prompt(1) + player(1) + rui_report);
}

TEST_P(Dialogue, CommaStandsForTheDecimalPoint) {
  const std::string ana = "0\nAna 30 0 0 0 0 0 1 1\n"; // never reached
  const std::string up_to_pen = "Rui 25 180 75 10 20 ";
  const std::string one_and_a_half =
      report("Rui", " 87.00", " 25", " 75", " 1.50", " 10", "  8", " 20");
  const std::string halves =
      report("Rui", " 29.06", " 25", " 75", " 0.50", " 10", "  8", " 20");
  struct {
    std::string input, output;
  } cases[] = {
      {up_to_pen + "8 1,5 1", banner + player(1) + one_and_a_half},
      {up_to_pen + "8 ,5 1",
       banner + player(1) +
           report("Rui", " 29.00", " 25", " 75", " 0.50", " 10", "  8", " 20")},
      {up_to_pen + "8 5, 1",
       banner + player(1) +
           report("Rui", "290.00", " 25", " 75", " 5.00", " 10", "  8", " 20")},
      {up_to_pen + "8 1,5e1 1",
       banner + player(1) +
           report("Rui", "870.00", " 25", " 75", "15.00", " 10", "  8", " 20")},
      {up_to_pen + "8 -,5 1",
       banner + player(1) +
           report("Rui", "-29.00", " 25", " 75", "-0.50", " 10", "  8", " 20")},
      // One separator a number: what follows is the next answer, here the
      // continue question's, which is no integer and ends the entry.
      {up_to_pen + "8 1,5,2 " + ana, banner + player(1) + one_and_a_half},
      {up_to_pen + "8 1,5.2 " + ana, banner + player(1) + one_and_a_half},
      {up_to_pen + "8 1.5,2 " + ana, banner + player(1) + one_and_a_half},
      // ... and here the factor's: 8.5 penalty minutes, factor 0.5.
      {up_to_pen + "8,5,5 1", banner + player(1) + halves},
      {up_to_pen + "8,5.5 1", banner + player(1) + halves},
      {up_to_pen + "8.5,5 1", banner + player(1) + halves},
      // A comma alone is no number: dropped, and the factor asked again.
      {up_to_pen + "8 , 1 1",
       banner + player(1).substr(0, player(1).size() - cont.size()) + factor +
           cont + rui_report},
      // The continue question reads integers as before: 0,5 is 0, and ,5
      // is the next player's name.
      {rui + "0,5 25 180 75 10 20 8 1 1",
       banner + player(1) + player(2) + rui_report + example_report(",5")},
  };
  for (auto &c : cases) {
    Outcome run = run_hockey(c.input);
    EXPECT_EQ(run.output, c.output) << c.input;
    EXPECT_EQ(run.status, 0) << c.input;
  }
}

TEST_P(Dialogue, AccentedNameIsOneWord) {
  Outcome run = run_hockey("Jo\306o\207\202 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(run.output, banner + player(1) + example_report("Jo\306o\207\202"));
}

TEST_P(Dialogue, TokenThatIsNoNumberIsDroppedAndAskedForAgain) {
  // 12abc: the age is 12, and the height prompt meets abc.
  Outcome run = run_hockey("Rui 12abc 180 75 10 20 8 inf 1 1\n");
  EXPECT_EQ(run.output, banner + name_prompt(1) + idade + altura + altura +
                            peso + golos + pres + pen + factor + factor + cont +
                            report("Rui", " 71.00", " 12", " 75", " 1.00",
                                   " 10", "  8", " 20"));
}

TEST_P(Dialogue, EndOfInputBeforeAnyPlayerIsCompleteEndsWithStatusOne) {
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

TEST_P(Dialogue, EndOfInputAtTheContinueQuestionKeepsThePlayer) {
  Outcome run = run_hockey(rui);
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
  EXPECT_EQ(run.status, 0);
}

TEST_P(Dialogue, EndOfInputDropsTheIncompletePlayer) {
  Outcome run = run_hockey(rui + "0\nAna 99 0 0 0 0 0");
  EXPECT_EQ(run.output, banner + player(1) + name_prompt(2) + idade + altura +
                            peso + golos + pres + pen + factor + rui_report);
  EXPECT_EQ(run.status, 0);
}

// What was entered before a read error is reported as at the end of input;
// the status is 2 all the same, on Windows too.
TEST(Dialogue, UnreadableInputIsAReadError) {
  const int read_error = 2;
  int directory = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  for (int input : {directory, -1}) {
    Outcome run = run_hockey_with(input);
    EXPECT_EQ(run.status, read_error);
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

  // A reader that has gone ends the run by SIGPIPE; on Windows it is a
  // write error like any other.
#ifdef HOCKEY_WINE
  const int broken_pipe = 2;
#else
  const int broken_pipe = 128 + SIGPIPE;
#endif
  int gone[2];
  ASSERT_EQ(pipe(gone), 0);
  close(gone[0]);
  EXPECT_EQ(run_hockey_fed(endless, gone[1]).status, broken_pipe);
  close(gone[1]);
}

} // namespace
