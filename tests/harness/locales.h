// Locales made for the tests with localedef, in a temporary LOCPATH that
// lives as long as the test process.
#pragma once

#include <gtest/gtest.h>

#include <langinfo.h>
#include <string>

// Makes the Portuguese locale "pt_PT." + `charset` (a character map that
// localedef knows, such as ISO-8859-1) unless it is made already. Returns
// the LOCPATH that holds it, or "" with `why` set if localedef fails.
std::string locale_path(const std::string &charset, std::string &why);

// A character set of one byte a character, Latin-1's, that the C library's
// iconv does not know by this name.
constexpr const char *unknown_set = "HOCKEY-8";

// Makes the Portuguese locale "pt_PT." + unknown_set unless it is made
// already. Returns the LOCPATH that holds it, or "" with `why` set if
// localedef fails.
std::string unknown_set_locale_path(std::string &why);

// Whether the C library loads the locale `name` from the LOCPATH `path` and
// says `expected` of `item` in it (nl_langinfo's CODESET, RADIXCHAR). This
// process has the program's C library (the same compiler, the same
// emulator), so a locale that fails here is in effect in no run either,
// whatever the run's environment names; a test in it would prove nothing.
// The locale is this process's for the moment of the check.
testing::AssertionResult locale_says(const std::string &path,
                                     const std::string &name, nl_item item,
                                     const std::string &expected);

// Whether the C library's iconv converts `charset` to and from UTF-8. An
// emulated C library may lack the modules for its processor; the program,
// on the same C library, then lacks them too.
bool iconv_knows(const char *charset);

// Skips the test when iconv does not know `charset`.
#define ICONV_OR_SKIP(charset)                                                 \
  do {                                                                         \
    if (!iconv_knows(charset))                                                 \
      GTEST_SKIP() << "iconv has no " << (charset)                             \
                   << " module here (an emulated C library may lack the "      \
                      "modules for its processor)";                            \
  } while (0)

// Skips the test when the locale cannot be made, or its character set is
// unknown to iconv; fails it when the locale is made but does not load;
// else sets `path`.
#define LOCALE_OR_SKIP(path, charset)                                          \
  std::string path;                                                            \
  do {                                                                         \
    ICONV_OR_SKIP(charset);                                                    \
    std::string why;                                                           \
    path = locale_path(charset, why);                                          \
    if (path.empty()) GTEST_SKIP() << why;                                     \
    ASSERT_TRUE(locale_says(path, std::string("pt_PT.") + (charset), CODESET,  \
                            charset));                                         \
  } while (0)
