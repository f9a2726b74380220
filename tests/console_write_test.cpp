// Output: when it goes out, and what a whole run costs in writes.
#include "console.h"
#include "dialogue.h"
#include "evaluation.h"
#include "memory_console.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Output, GoesOutExactlyWhenAReadMustWait) {
  open_memory("a b\n");
  char word[40];
  write_text("P1");
  ASSERT_EQ(read_word(word, sizeof word), Read::ok); // waits: P1 is shown
  write_text("P2");
  ASSERT_EQ(read_word(word, sizeof word), Read::ok); // "b" is there already
  write_text("P3");
  ASSERT_EQ(read_word(word, sizeof word), Read::end); // waits again
  EXPECT_EQ(output_at_reads(), (std::vector<std::size_t>{2, 6}));
  EXPECT_EQ(memory_writes(), 2);
}

TEST(Output, ClearScreenWritesNothingWithoutATerminal) {
  open_memory("");
  clear_screen();
  write_text("x");
  EXPECT_EQ(memory_output(), "x");
}

TEST(Output, IntegersHaveNoPadding) {
  open_memory("");
  for (long v : {0L, 7L, -7L, 24L, 32767L, -32768L}) {
    write_integer(v);
    write_text("|");
  }
  EXPECT_EQ(memory_output(), "0|7|-7|24|32767|-32768|");
}

TEST(Output, PipedRunOfTwentyFourPlayersTakesTwoWrites) {
  std::string input;
  for (int k = 0; k < 24; ++k) input += dialogue::rui + "0\n";
  open_memory(input);
  EXPECT_EQ(run(), 0);
  memory_output();
  EXPECT_EQ(memory_writes(), 2);
  EXPECT_EQ(x, 23);
}

TEST(Output, LargeOutputIsStreamed) {
  // A refusal storm writes far more than any buffer holds.
  std::string storm = "Rui";
  for (int k = 0; k < 100000; ++k) storm += " -1";
  open_memory(storm + " 25 180 75 10 20 8 1 1");
  EXPECT_EQ(run(), 0);
  const std::string &out = memory_output();
  EXPECT_EQ(out.size(), dialogue::banner.size() + dialogue::player(1).size() +
                            100000 * dialogue::idade.size() +
                            dialogue::rui_report.size());
}

} // namespace
