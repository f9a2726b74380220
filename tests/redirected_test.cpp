// Redirected input and output are bytes, whatever the platform: no line end
// is translated either way, and Ctrl-Z (0x1A) is an ordinary byte, not an
// end of input as in a Windows text-mode stream.
#include "dialogue.h"
#include "messages.h"
#include "redirected_run.h"

#include <gtest/gtest.h>

using namespace dialogue;

namespace {

TEST(Redirected, CtrlZIsAnOrdinaryByte) {
  // A name holds it, and a line that is Ctrl-Z alone is the next name.
  Outcome run =
      run_hockey("R\032i 25 180 75 10 20 8 1 0\n\032\n25 180 75 10 20 8 1 1");
  EXPECT_EQ(run.output, banner + player(1) + player(2) +
                            example_report("R\032i") + example_report("\032"));
  EXPECT_EQ(run.status, 0);
}

TEST(Redirected, LineEndsPassUntranslated) {
  // CR LF in the input is white space; the output's line ends stay LF.
  Outcome run = run_hockey("Rui\r\n25 180 75\r\n10 20 8 1\r\n1\r\n");
  EXPECT_EQ(run.output, banner + player(1) + rui_report);
  EXPECT_EQ(run.output.find('\r'), std::string::npos);
}

// Files as Windows tools write them: Notepad's UTF-8 starts with a
// byte-order mark, PowerShell 5's ">" writes UTF-16 with one; both with
// CR LF line ends.
TEST(Redirected, FilesThatWindowsToolsWrite) {
  const std::string lines = "Jo\xC3\xA3o\r\n25 180 75\r\n10 20 8 1\r\n1\r\n";
  Outcome notepad = run_hockey_args({}, "\xEF\xBB\xBF" + lines);
  EXPECT_EQ(notepad.status, 0);
  EXPECT_EQ(notepad.output, banner + player(1) + example_report("Jo\306o"));
  std::string powershell = "\xFF\xFE";
  for (char c : std::string("Rui\r\n25 180 75 10 20 8 1 1\r\n"))
    powershell += std::string{c, '\0'};
  // A file, read at once, is refused before anything is written, as a
  // wrong argument is.
  Outcome refused = run_hockey_args({}, powershell);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.error, messages::utf16_input);
  EXPECT_EQ(refused.output, "");
  // A pipe's writer may wait for the first question: that comes first.
  Outcome piped = run_hockey_fed([&](int fd) { write_all(fd, powershell); });
  EXPECT_EQ(piped.status, 2);
  EXPECT_EQ(piped.error, messages::utf16_input);
  EXPECT_EQ(piped.output, banner + name_prompt(1));
}

} // namespace
