// Whole runs that end in the best-score report: the score of each player,
// the search for the best, ties, and every way a number is shown, whatever
// the locale.
#include "dialogue.h"
#include "redirected_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace dialogue;

namespace {

// The bytes of a run's output after the last prompt, the reports alone.
std::string reports_of(const std::string &input) {
  Outcome run = run_hockey(input);
  EXPECT_EQ(run.status, 0) << input;
  std::size_t last = run.output.rfind(cont);
  return last == std::string::npos ? run.output
                                   : run.output.substr(last + cont.size());
}

TEST(Report, ScoreOfTheExamplePlayer) {
  struct {
    const char *factor, *media, *shown;
  } cases[] = {
      {"1", " 58.00", " 1.00"},
      {"0.5", " 29.00", " 0.50"},
      {"0", "  0.00", " 0.00"},
      {"-0.25", "-14.50", "-0.25"},
  };
  for (auto &c : cases)
    EXPECT_EQ(
        reports_of(std::string("Rui 25 180 75 10 20 8 ") + c.factor + " 1"),
        report("Rui", c.media, " 25", " 75", c.shown, " 10", "  8", " 20"));
}

TEST(Report, AllZeroAndAgeAlone) {
  EXPECT_EQ(
      reports_of("Zero 0 0 0 0 0 0 1 1"),
      report("Zero", "  0.00", "  0", "  0", " 1.00", "  0", "  0", "  0"));
  EXPECT_EQ(
      reports_of("Velho 30 0 0 0 0 0 1 1"),
      report("Velho", "-30.00", " 30", "  0", " 1.00", "  0", "  0", "  0"));
}

TEST(Report, EveryTermCounts) {
  // 1.5 + 2.5 + 3/4 + (100.5 + 49.5)/5 - 7.25 = 27.5, times 2.
  EXPECT_EQ(
      reports_of("Ana 7.25 100.5 49.5 1.5 2.5 3 2 1"),
      report("Ana", " 55.00", "  7", " 50", " 2.00", "  2", "  3", "  2"));
}

TEST(Report, TiesAreAllReportedInEntryOrder) {
  EXPECT_EQ(reports_of(rui + "0 Ana 1 0 0 0 0 0 1 0 Eva 25 180 75 10 20 8 1 1"),
            rui_report + example_report("Eva"));
}

TEST(Report, BestBetweenWorseOnes) {
  EXPECT_EQ(reports_of("A 0 0 0 1 0 0 1 0 B 0 0 0 3 0 0 1 0 C 0 0 0 2 0 0 1 1"),
            report("B", "  3.00", "  0", "  0", " 1.00", "  3", "  0", "  0"));
}

TEST(Report, WhenEveryScoreIsNegativeTheLeastNegativeWins) {
  EXPECT_EQ(reports_of("A 30 0 0 0 0 0 1 0 B 20 0 0 0 0 0 1 0 C 40 0 0 0 0 0 "
                       "1 1"),
            report("B", "-20.00", " 20", "  0", " 1.00", "  0", "  0", "  0"));
}

TEST(Report, FixedPointRoundsTheExactValueHalfToEven) {
  struct {
    const char *age, *shown;
  } cases[] = {
      {"9.5", " 10"}, {"24.5", " 24"},      {"25.5", " 26"}, {"0.5", "  0"},
      {"100", "100"}, {"12345.6", "12346"}, {"-0", " -0"},   {"1e39", "inf"},
  };
  for (auto &c : cases) {
    std::string out = reports_of(std::string("A ") + c.age + " 0 0 0 0 0 0 1");
    EXPECT_NE(out.find(std::string(" Tem") + c.shown + " anos"),
              std::string::npos)
        << c.age << ": " << out;
  }
  // 0.125 and 9.996 are stored as binary32 just below and above them.
  EXPECT_EQ(reports_of("A 0 0 0 0 0 0 0.125 1"),
            report("A", "  0.00", "  0", "  0", " 0.12", "  0", "  0", "  0"));
  EXPECT_EQ(reports_of("A 0 0 0 9.996 0 0 1 1"),
            report("A", " 10.00", "  0", "  0", " 1.00", " 10", "  0", "  0"));
}

TEST(Report, NegativeZeroScoreKeepsItsSign) {
  EXPECT_EQ(reports_of("A 0 0 0 0 0 0 -1 1"),
            report("A", " -0.00", "  0", "  0", "-1.00", "  0", "  0", "  0"));
}

TEST(Report, ScoreOutsideTheRangeIsInfinite) {
  EXPECT_EQ(reports_of("A 0 0 0 3e38 3e38 0 1 1"),
            report("A", "   inf", "  0", "  0", " 1.00",
                   "300000000549775575777803994281145270272", "  0",
                   "300000000549775575777803994281145270272"));
  EXPECT_EQ(reports_of("A 0 0 0 1e30 0 0 -1e30 1"),
            report("A", "  -inf", "  0", "  0",
                   "-1000000015047466219876688855040.00",
                   "1000000015047466219876688855040", "  0", "  0"));
}

TEST(Report, NotANumberRanksBelowEveryNumber) {
  // An infinite factor times a zero bracket, and infinity minus infinity,
  // are not numbers.
  const std::string nan_a = "N 0 0 0 0 0 0 1e39 ";
  const std::string nan_b = "M 1e39 0 0 1e39 0 0 1 ";
  const std::string nan_a_report =
      report("N", "   nan", "  0", "  0", "  inf", "  0", "  0", "  0");
  const std::string nan_b_report =
      report("M", "   nan", "inf", "  0", " 1.00", "inf", "  0", "  0");
  const std::string five = "F 0 0 0 5 0 0 1 ";
  const std::string five_report =
      report("F", "  5.00", "  0", "  0", " 1.00", "  5", "  0", "  0");
  EXPECT_EQ(reports_of(nan_a + "0 " + five + "1"), five_report);
  EXPECT_EQ(reports_of(five + "0 " + nan_a + "1"), five_report);
  EXPECT_EQ(reports_of(nan_a + "0 " + five + "0 " + nan_b + "1"), five_report);
  EXPECT_EQ(reports_of(nan_a + "0 " + nan_b + "1"),
            nan_a_report + nan_b_report);
  EXPECT_EQ(reports_of(nan_b + "1"), nan_b_report);
}

TEST(Report, NegativeInfinityStillBeatsNotANumber) {
  EXPECT_EQ(reports_of("N 0 0 0 0 0 0 1e39 0 I 1e39 0 0 0 0 0 1 1"),
            report("I", "  -inf", "inf", "  0", " 1.00", "  0", "  0", "  0"));
}

TEST(Report, ExtendedPrecisionDecidesTheRounding) {
  // goals 1 plus 2^-24 games is a binary32 halfway point; a quarter of 2^-58
  // penalty minutes lies just above it, which extended precision holds and
  // double does not. Scaled by 2^20, the score is 1048576.125 where double
  // steps would round to 1048576.
  EXPECT_EQ(reports_of("A 0 0 0 1 5.9604644775390625e-08 "
                       "3.4694469519536141888238489627838134765625e-18 "
                       "1048576 1"),
            report("A", "1048576.12", "  0", "  0", "1048576.00", "  1", "  0",
                   "  0"));
}

TEST(Report, ScoresAreX87sNotThoseOfOtherPrecisions) {
  struct {
    const char *input;
    std::string want;
    const char *why;
  } cases[] = {
      {"V 37 152.3 119 15.02 38 114.8 1.25 1",
       report("V", "123.72", " 37", "119", " 1.25", " 15", "115", " 38"),
       "typed decimals whose score is 123.724998 with a 64-bit significand "
       "and 123.725006 with 53 or 113 bits"},
      {"B 0 0 0 1 5.9604644775390625e-08 1e-20 1048576 1",
       report("B", "1048576.00", "  0", "  0", "1048576.00", "  1", "  0",
              "  0"),
       "1 + 2^-24 is a binary32 halfway point; a quarter of 1e-20 beside it "
       "is lost in 64 bits (and in 53), kept in 113, which would round up "
       "to 1048576.12"},
  };
  for (auto &c : cases) EXPECT_EQ(reports_of(c.input), c.want) << c.why;
}

// A locale whose decimal point is a comma, built into a fresh temporary
// directory for LOCPATH from the C library's own locale sources. Returns
// the directory, or "" with `why` set where it cannot be built.
std::string comma_locale(std::string &why) {
  std::string dir = temporary_directory() + "/hockey-locale-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    why = "no temporary directory: " + std::string(std::strerror(errno));
    return "";
  }
  // The C library's locale tool says last what decimal point it has.
  std::string command = "localedef -i pt_PT -f UTF-8 " + dir +
                        "/pt_PT.UTF-8 2>&1; LOCPATH=" + dir +
                        " LC_ALL=pt_PT.UTF-8 locale -k decimal_point 2>&1";
  std::string said;
  if (FILE *shell = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, shell) != nullptr) said += line;
    pclose(shell);
  }
  const std::string comma = "decimal_point=\",\"\n";
  if (said.size() >= comma.size() &&
      said.compare(said.size() - comma.size(), comma.size(), comma) == 0)
    return dir;
  why = "localedef built no pt_PT locale with a decimal comma: " + said;
  std::filesystem::remove_all(dir);
  return "";
}

TEST(Report, DecimalPointIsAPointWhateverTheLocale) {
  std::string why, dir = comma_locale(why);
  if (dir.empty()) GTEST_SKIP() << why;
  // Numbers of more than seven digits, or with an exponent, are converted
  // by the C library, whose idea of the decimal point follows the locale.
  Outcome run =
      run_hockey("Rui 25.000000000 1.8e2 75 10 20 8 1.0000000000 1",
                 {"LOCPATH=" + dir, "LANG=pt_PT.UTF-8", "LC_ALL=pt_PT.UTF-8"});
  std::filesystem::remove_all(dir);
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
  EXPECT_EQ(run.status, 0);
}

TEST(Report, OnePlayerIsComparedWithItself) {
  Outcome run = run_hockey(rui + "1");
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
  EXPECT_EQ(run.status, 0);
}

} // namespace
