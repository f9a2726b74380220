// The single-byte sets that hold code page 850's Portuguese letters, as
// translation tables made by the compiler: ISO-8859-1, ISO-8859-15 and
// Windows-1252, the sets of nearly every terminal that is not UTF-8. A
// locale in one of them needs no conversion by the platform.
#include "cp850.h"

#include <cctype>

namespace {

// The Unicode character of each byte from 0x80 to 0xFF of a set.
using Upper = char16_t[128];

// ISO-8859-1: each byte is the character of the same number.
constexpr auto latin1 = [] {
  struct {
    Upper upper;
  } set{};
  for (int k = 0; k < 128; ++k) set.upper[k] = static_cast<char16_t>(0x80 + k);
  return set;
}();

// ISO-8859-15: Latin-1 with eight characters in place of others.
constexpr auto latin9 = [] {
  auto set = latin1;
  const char16_t replaced[][2] = {
      {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
      {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};
  for (const auto &r : replaced) set.upper[r[0] - 0x80] = r[1];
  return set;
}();

// Windows-1252: Latin-1 with printable characters in place of the C1
// controls, 0x80 to 0x9F, but for five bytes that stand for none (0).
constexpr auto windows1252 = [] {
  auto set = latin1;
  const char16_t controls[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int k = 0; k < 32; ++k) set.upper[k] = controls[k];
  return set;
}();

// The translation both ways between code page 850 and the set whose upper
// half is `upper`: a character that the other side lacks is '?' one way and
// unmappable the other, as the platform's tables have it.
constexpr SingleByte table_of(const Upper &upper) {
  SingleByte table{};
  for (int k = 0; k < 128; ++k) {
    table.from_cp850[k] = '?';
    for (int b = 0; b < 128; ++b)
      if (upper[b] == cp850_upper[k] && upper[b] != 0)
        table.from_cp850[k] = static_cast<char>(0x80 + b);
  }
  for (int b = 0; b < 256; ++b) {
    table.to_cp850[b] = b < 0x80 ? static_cast<char>(b) : unmappable;
    for (int k = 0; b >= 0x80 && k < 128; ++k)
      if (cp850_upper[k] == upper[b - 0x80])
        table.to_cp850[b] = static_cast<char>(0x80 + k);
  }
  return table;
}

constexpr SingleByte latin1_table = table_of(latin1.upper);
constexpr SingleByte latin9_table = table_of(latin9.upper);
constexpr SingleByte windows1252_table = table_of(windows1252.upper);

// Whether `codeset` is `name` once case, hyphens and underscores are put
// aside: ISO-8859-1, ISO8859-1, iso_8859_1 and iso88591 are one name.
bool names(const char *codeset, const char *name) {
  for (;; ++codeset) {
    if (*codeset == '-' || *codeset == '_') continue;
    if (std::toupper(static_cast<unsigned char>(*codeset)) != *name)
      return false;
    if (*name++ == '\0') return true;
  }
}

} // namespace

bool built_in_table(const char *codeset, SingleByte &table) {
  const SingleByte *known =
      names(codeset, "ISO88591") || names(codeset, "LATIN1")    ? &latin1_table
      : names(codeset, "ISO885915") || names(codeset, "LATIN9") ? &latin9_table
      : names(codeset, "CP1252") || names(codeset, "WINDOWS1252")
          ? &windows1252_table
          : nullptr;
  if (known == nullptr) return false;
  table = *known;
  return true;
}
