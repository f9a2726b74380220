// Locales made for the tests with localedef, in a temporary LOCPATH that
// lives as long as the test process.
#pragma once

#include <string>

// Makes the Portuguese locale "pt_PT." + `charset` (a character map that
// localedef knows, such as ISO-8859-1) unless it is made already. Returns
// the LOCPATH that holds it, or "" with `why` set if localedef fails.
std::string locale_path(const std::string &charset, std::string &why);

// Skips the test when the locale cannot be made; else sets `path`.
#define LOCALE_OR_SKIP(path, charset)                                          \
  std::string path;                                                            \
  do {                                                                         \
    std::string why;                                                           \
    path = locale_path(charset, why);                                          \
    if (path.empty()) GTEST_SKIP() << why;                                     \
  } while (0)
