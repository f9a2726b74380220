// The Windows port's knowledge of its streams: the character set that
// --encoding=locale stands for, the console's width, the system's words for
// what went wrong, and standard error for the messages.
#include "streams.h"

#include "core.h"
#include "cp850.h"

#include <cstdio>

namespace {

SingleByte code_page_table; // the console's code page, a single-byte one

// The translation between code page 850 and code page `cp`, both ways, by
// the system's own conversions, a character at a time. A character that one
// of the two lacks, or one that `cp` writes in more than a byte, is marked
// untranslatable. No best fit: a look-alike letter does not count as a
// translation either.
void fill_table(UINT cp, SingleByte &table) {
  for (int k = 0; k < 128; ++k) {
    wchar_t unit = cp850_to_utf16(static_cast<unsigned char>(0x80 + k));
    char bytes[4];
    BOOL lacked = FALSE;
    int n = WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, &unit, 1, bytes,
                                sizeof bytes, nullptr, &lacked);
    table.from_cp850[k] = n == 1 && !lacked ? bytes[0] : '?';
  }
  for (int k = 0; k < 256; ++k) {
    char byte = static_cast<char>(k);
    wchar_t unit;
    int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, &byte, 1, &unit, 1);
    table.to_cp850[k] = n == 1 ? utf16_to_cp850(unit) : unmappable;
  }
}

// The set that --encoding=locale stands for: the console's code page, in
// which the console's other programs read and write bytes (850 and UTF-8
// as they are, any other through a table). A process without a console,
// or one whose code page the system does not know, takes UTF-8, as a Linux
// process without a locale does.
Charset console_charset() {
  UINT cp = GetConsoleOutputCP();
  if (cp == 0 || cp == CP_UTF8 || !IsValidCodePage(cp)) return Charset::utf8;
  if (cp == 850) return Charset::cp850;
  fill_table(cp, code_page_table);
  return Charset::single_byte;
}

// The system's text for `error`, in English where it has that, else in
// its own language, without the period and line end at its end; false if
// it has none.
bool reason(DWORD error, wchar_t *text, DWORD size) {
  const DWORD flags =
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD n = FormatMessageW(flags, nullptr, error,
                           MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                           size, nullptr);
  if (n == 0) n = FormatMessageW(flags, nullptr, error, 0, text, size, nullptr);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' ||
                   text[n - 1] == L' ' || text[n - 1] == L'.'))
    --n;
  text[n] = L'\0';
  return n > 0;
}

} // namespace

// The columns a report is laid out to: one short of the console window's
// width (width_before_wrap), or of 80 when that cannot be had.
int console_width() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  int columns = 0;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
    columns = info.srWindow.Right - info.srWindow.Left + 1;
  return width_before_wrap(columns);
}

void describe_streams(Port &port, bool input_is_console, bool output_is_console,
                      Encoding redirected) {
  Charset other = redirected == Encoding::cp850  ? Charset::cp850
                  : redirected == Encoding::utf8 ? Charset::utf8
                                                 : console_charset();
  port.input = input_is_console ? Charset::cp850 : other;
  port.output = output_is_console ? Charset::cp850 : other;
  port.table = &code_page_table;
  port.width = output_is_console ? console_width() : 0;
  port.echo = input_is_console && output_is_console;
}

const char *system_reason(DWORD error) {
  static char text[256 * 3];
  wchar_t units[256];
  int n = 0;
  if (reason(error, units, 256))
    n = WideCharToMultiByte(CP_UTF8, 0, units, -1, text, sizeof text, nullptr,
                            nullptr);
  if (n <= 0)
    std::snprintf(text, sizeof text, "error %lu",
                  static_cast<unsigned long>(error));
  return text;
}

// A console shows every character: the line, UTF-8, is written to it in
// UTF-16. Anywhere else its bytes go as they are.
void write_error(const char *bytes, std::size_t size) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode, done;
  if (GetConsoleMode(err, &mode)) {
    wchar_t units[1024];
    int n = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(size),
                                units, 1024);
    if (n > 0) WriteConsoleW(err, units, static_cast<DWORD>(n), &done, nullptr);
    return;
  }
  WriteFile(err, bytes, static_cast<DWORD>(size), &done, nullptr);
}
