// The part of iconv that the code page tests use, for Windows, where there
// is no iconv: conversions between code page 850 and UTF-8 by the system's
// own tables (MultiByteToWideChar and WideCharToMultiByte), so that the
// program's table is checked against Windows' rather than against itself.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>
#include <windows.h>

struct iconv_shim {
  UINT to, from;
};
using iconv_t = iconv_shim *;

inline UINT iconv_code_page(const char *name) {
  if (std::strcmp(name, "UTF-8") == 0) return CP_UTF8;
  if (std::strcmp(name, "CP850") == 0) return 850;
  return 0;
}

inline iconv_t iconv_open(const char *to, const char *from) {
  UINT t = iconv_code_page(to), f = iconv_code_page(from);
  if (t == 0 || f == 0) return reinterpret_cast<iconv_t>(-1);
  return new iconv_shim{t, f};
}

inline int iconv_close(iconv_t cd) {
  delete cd;
  return 0;
}

// Converts all of the input or nothing; (size_t)-1 on an invalid sequence.
inline std::size_t iconv(iconv_t cd, char **in, std::size_t *in_left,
                         char **out, std::size_t *out_left) {
  const std::size_t failed = static_cast<std::size_t>(-1);
  int size = static_cast<int>(*in_left);
  if (size == 0) return 0;
  // Each byte makes at most one unit, in code page 850 and in UTF-8 alike.
  std::vector<wchar_t> units(static_cast<std::size_t>(size));
  int n = MultiByteToWideChar(cd->from, MB_ERR_INVALID_CHARS, *in, size,
                              units.data(), size);
  if (n <= 0) return failed;
  // No best fit: a character that the code page lacks (U+0100 is no 'A')
  // fails, as iconv's conversion does.
  BOOL lossy = FALSE;
  BOOL *check = cd->to == CP_UTF8 ? nullptr : &lossy;
  DWORD flags = cd->to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int made = WideCharToMultiByte(cd->to, flags, units.data(), n, *out,
                                 static_cast<int>(*out_left), nullptr, check);
  if (made <= 0 || lossy) return failed;
  *in += size;
  *in_left = 0;
  *out += made;
  *out_left -= static_cast<std::size_t>(made);
  return 0;
}
