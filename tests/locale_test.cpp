// The program at terminals of several locales: the locale's character set
// both ways, code page 850 behind it, UTF-8 where no locale is set; and the
// same set for redirected streams with --encoding=locale.
#include "dialogue.h"
#include "locales.h"
#include "pty_session.h"
#include "redirected_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iconv.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace dialogue;

namespace {

// Code page 850 text in `charset`, by the C library's iconv.
std::string in_charset(std::string text, const char *charset) {
  iconv_t cd = iconv_open(charset, "CP850");
  std::string out(text.size(), '\0');
  char *in = text.data(), *o = out.data();
  std::size_t in_left = text.size(), out_left = out.size();
  EXPECT_EQ(iconv(cd, &in, &in_left, &o, &out_left), 0u) << charset;
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// The same text in Latin-1 (also Latin-9: the texts hold no character where
// the two differ).
std::string latin1(const std::string &text) {
  return in_charset(text, "ISO-8859-1");
}

// The greeting and the first name prompt as a terminal shows them, in code
// page 850.
const std::string greeting = on_terminal(banner) + name_prompt(1);

// The example report of 80 columns as a terminal shows it in code page 850,
// its name given in that code page, with the run's last line end.
std::string report_at_80(const std::string &nome) {
  return on_terminal(at_80_columns(example_report(nome))) + "\r\n";
}

std::vector<std::string> in_locale(const std::string &path,
                                   const std::string &name) {
  return {"TERM=xterm", "LOCPATH=" + path, "LANG=" + name};
}

// A terminal whose set has one byte a character: the texts come in it, a
// name typed in it comes back in the report, and erase takes one byte, a
// whole character of the set.
TEST(Locale, SingleByteTerminalReadsAndWritesItsSet) {
  for (const char *charset : {"ISO-8859-1", "IBM850"}) {
    SCOPED_TRACE(charset);
    LOCALE_OR_SKIP(path, charset);
    PtySession s =
        start_on_pty(in_locale(path, std::string("pt_PT.") + charset));
    ASSERT_TRUE(read_until(s, in_charset(greeting, charset)));
    EXPECT_EQ(s.seen, clear + in_charset(greeting, charset));
    EXPECT_TRUE(edits_the_line(s));
    EXPECT_FALSE(has_iutf8(s));
    type(s, in_charset("Z\207\177\202 25 180 75 10 20 8 1\n", charset));
    ASSERT_TRUE(read_until(s, in_charset(cont, charset)));
    type(s, "1\n");
    EXPECT_EQ(finish(s), 0);
    std::size_t last_clear = s.seen.rfind(clear);
    ASSERT_NE(last_clear, std::string::npos);
    EXPECT_EQ(s.seen.substr(last_clear + clear.size()),
              in_charset(report_at_80("Z\202"), charset));
  }
}

TEST(Locale, TypedLatin1NameIsStoredInCodePage850) {
  // Typed at a Latin-1 terminal, written to a file: the file has the code
  // page 850 bytes of the whole redirected dialogue.
  LOCALE_OR_SKIP(path, "ISO-8859-1");
  int out = memfd_create("output", 0);
  PtyStart start;
  start.environment = in_locale(path, "pt_PT.ISO-8859-1");
  start.output_fd = out;
  PtySession s = start_on_pty_with(start);
  type(s, "Jo\xe3o\xc7\xfa 25 180 75 10 20 8 1 1\n");
  EXPECT_EQ(finish(s), 0);
  std::string written(4096, '\0');
  written.resize(
      static_cast<std::size_t>(pread(out, written.data(), written.size(), 0)));
  close(out);
  EXPECT_EQ(written, banner + player(1) + example_report("Jo\306o\200\243"));
}

TEST(Locale, CharacterThatCodePage850LacksIsRefused) {
  // Latin-1 bytes 0x80 to 0x9F are control characters that code page 850
  // lacks; Latin-9 has the euro sign at 0xA4, which code page 850 lacks too.
  struct {
    const char *charset;
    const char *typed;
  } cases[] = {{"ISO-8859-1", "\x85uro"}, {"ISO-8859-15", "\xa4uro"}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.charset);
    LOCALE_OR_SKIP(path, c.charset);
    PtySession s =
        start_on_pty(in_locale(path, std::string("pt_PT.") + c.charset));
    ASSERT_TRUE(read_until(s, latin1(greeting)));
    type(s, std::string(c.typed) + "\n");
    ASSERT_TRUE(read_until(s, latin1(name_prompt(1)), s.seen.find(c.typed) + 1))
        << "the name is asked for again";
    type(s, "Ana 25 180 75 10 20 8 1 1\n");
    EXPECT_EQ(finish(s), 0);
    EXPECT_NE(s.seen.find(latin1(report_at_80("Ana"))), std::string::npos);
  }
}

TEST(Locale, WithoutALocaleTheTerminalIsUtf8) {
  LOCALE_OR_SKIP(path, "ISO-8859-1");
  const std::string locpath = "LOCPATH=" + path;
  struct {
    std::vector<std::string> environment;
    bool latin1;
  } cases[] = {
      {{"TERM=xterm"}, false},
      {{"TERM=xterm", "LANG=C"}, false},
      {{"TERM=xterm", "LC_ALL=POSIX"}, false},
      {{"TERM=xterm", "LANG=xx_XX.NOWHERE"}, false},
      // LC_ALL before LC_CTYPE before LANG.
      {{"TERM=xterm", locpath, "LANG=pt_PT.ISO-8859-1", "LC_ALL=C"}, false},
      {{"TERM=xterm", locpath, "LANG=C.UTF-8", "LC_CTYPE=pt_PT.ISO-8859-1"},
       true},
      {{"TERM=xterm", locpath, "LC_CTYPE=C", "LC_ALL=pt_PT.ISO-8859-1"}, true},
      // One that is set but empty does not count.
      {{"TERM=xterm", locpath, "LC_ALL=", "LANG=pt_PT.ISO-8859-1"}, true},
      {{"TERM=xterm", locpath, "LC_ALL=pt_PT.ISO-8859-1", "LC_CTYPE=C.utf8"},
       true},
      // Other categories do not count.
      {{"TERM=xterm", locpath, "LC_MESSAGES=pt_PT.ISO-8859-1"}, false},
      // A set whose table is built in is taken at its name, as UTF-8 is,
      // whether or not such a locale is installed: the name says what the
      // terminal speaks.
      {{"TERM=xterm", "LANG=pt_PT.ISO-8859-1"}, true},
      {{"TERM=xterm", "LC_ALL=xx_XX.iso885915@euro"}, true},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.environment));
    PtySession s = start_on_pty(c.environment);
    const std::string shown = c.latin1 ? latin1(greeting) : utf8(greeting);
    ASSERT_TRUE(read_until(s, shown));
    EXPECT_EQ(s.seen, clear + shown);
    EXPECT_TRUE(edits_the_line(s));
    // Erase takes a whole character of the set: two bytes of ç in UTF-8.
    const std::string typed = "Z\207\177\202 25 180 75 10 20 8 1 1\n";
    type(s, c.latin1 ? latin1(typed) : utf8(typed));
    EXPECT_EQ(finish(s), 0);
    const std::string report = report_at_80("Z\202");
    EXPECT_NE(s.seen.find(c.latin1 ? latin1(report) : utf8(report)),
              std::string::npos)
        << s.seen;
  }
}

TEST(Locale, RedirectedStreamsTakeTheLocaleOnRequest) {
  LOCALE_OR_SKIP(path, "ISO-8859-1");
  // A score beyond 2^53 is written by the C library, which would write a
  // comma had the locale's numbers been taken.
  Outcome run =
      run_hockey_args({"--encoding=locale"}, "Z\xe9 25 180 75 10 20 8 1e30 1\n",
                      {"LOCPATH=" + path, "LC_ALL=pt_PT.ISO-8859-1"});
  EXPECT_EQ(run.status, 0);
  char media[64], factor[64];
  std::snprintf(media, sizeof media, "%6.2f",
                static_cast<double>(static_cast<float>(58.0L * 1e30f)));
  std::snprintf(factor, sizeof factor, "%5.2f", static_cast<double>(1e30f));
  EXPECT_EQ(run.output, latin1(banner + player(1) +
                               example_report("Z\202", factor, media)));
  EXPECT_EQ(run.error, "");
}

TEST(Locale, SetThatIconvLacksPassesOnlyAscii) {
  // Without iconv's way to the locale's set, every byte from 0x80 up is
  // unmappable both ways: written as '?', refused when read.
  ASSERT_FALSE(iconv_knows(unknown_set));
  std::string why;
  const std::string path = unknown_set_locale_path(why);
  if (path.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(locale_says(path, std::string("pt_PT.") + unknown_set, CODESET,
                          unknown_set));
  Outcome run = run_hockey_args(
      {"--encoding=locale"}, "\x80 \xff Ana 25 180 75 10 20 8 1 1\n",
      {"LOCPATH=" + path, std::string("LC_ALL=pt_PT.") + unknown_set});
  EXPECT_EQ(run.status, 0);
  std::string expected = banner + name_prompt(1) + name_prompt(1) + player(1) +
                         example_report("Ana");
  for (char &c : expected)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.error, "");
}

} // namespace
