// Locales made for the tests with localedef, in a temporary LOCPATH that
// lives as long as the test process.
#pragma once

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
// unknown to iconv; else sets `path`.
#define LOCALE_OR_SKIP(path, charset)                                          \
  std::string path;                                                            \
  do {                                                                         \
    ICONV_OR_SKIP(charset);                                                    \
    std::string why;                                                           \
    path = locale_path(charset, why);                                          \
    if (path.empty()) GTEST_SKIP() << why;                                     \
  } while (0)
