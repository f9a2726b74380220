// Huge words, numbers and runs of blanks pass through in bounded memory,
// with the right result.
#include "dialogue.h"
#include "redirected_run.h"

#include <gtest/gtest.h>

#include <string>

using namespace dialogue;

namespace {

constexpr long bound_kib = 8 * 1024;

// The peak memory of a run, checked once its output has been. With a
// sanitizer's shadow memory, or under an emulator, the figure would not be
// the program's own: the test says so and is skipped.
void expect_bounded(const Outcome &run) {
#ifdef HOCKEY_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory would be counted";
#endif
  if (emulated()) GTEST_SKIP() << "the emulator's memory would be counted";
  EXPECT_LT(run.peak_kib, bound_kib);
}

// Writes `count` copies of `byte` in large pieces.
void repeat(int fd, char byte, long long count) {
  std::string piece(1 << 20, byte);
  for (; count >= static_cast<long long>(piece.size()); count -= piece.size())
    if (!write_all(fd, piece)) return;
  write_all(fd, piece.substr(0, static_cast<std::size_t>(count)));
}

TEST(Memory, HugeWordIsRefusedInBoundedMemory) {
  Outcome run = run_hockey_fed([](int fd) {
    repeat(fd, 'W', 1LL << 30);
    write_all(fd, "\n" + rui + "1\n");
  });
  EXPECT_EQ(run.output, banner + name_prompt(1) + player(1) + rui_report);
  expect_bounded(run);
}

TEST(Memory, HugeNumberRoundsExactlyInBoundedMemory) {
  // 16777217 lies halfway between two binary32 values; in a number of a
  // hundred million digits, the digit ten million places on decides that it
  // rounds up.
  Outcome run = run_hockey_fed([](int fd) {
    write_all(fd, "Rui 0 0 0 16777217.");
    repeat(fd, '0', 10'000'000);
    write_all(fd, "1");
    repeat(fd, '0', 90'000'000);
    write_all(fd, " 0 0 1 1\n");
  });
  EXPECT_EQ(run.output, banner + player(1) +
                            report({.idade = "  0",
                                    .golos = "16777218",
                                    .peso = "  0",
                                    .pres = "  0",
                                    .pen = "  0",
                                    .factor = " 1.00",
                                    .nome = "Rui",
                                    .media = "16777218.00"}));
  expect_bounded(run);
}

TEST(Memory, HugeRunOfBlanksIsSkippedInBoundedMemory) {
  Outcome run = run_hockey_fed([](int fd) {
    repeat(fd, ' ', 128LL << 20);
    repeat(fd, '\n', 128LL << 20);
    write_all(fd, rui + "1\n");
  });
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
  expect_bounded(run);
}

} // namespace
