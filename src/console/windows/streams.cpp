// The Windows port's knowledge of its streams: the character set that
// --encoding=locale stands for, the console's width, and the message of a
// failed write.
#include "streams.h"

#include "cp850.h"

#include <cwchar>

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
// width, or of 80 when that cannot be had. A console moves the cursor to
// the next line as soon as a line's last column is written, so a line that
// filled the window and then ended would leave an empty line after it.
int console_width() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  int columns = 0;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
    columns = info.srWindow.Right - info.srWindow.Left + 1;
  return (columns >= 2 ? columns : 80) - 1;
}

void describe_streams(Port &port, bool typed, bool shown, Encoding redirected) {
  Charset other = redirected == Encoding::cp850  ? Charset::cp850
                  : redirected == Encoding::utf8 ? Charset::utf8
                                                 : console_charset();
  port.input = typed ? Charset::cp850 : other;
  port.output = shown ? Charset::cp850 : other;
  port.table = &code_page_table;
  port.width = shown ? console_width() : 0;
  port.echo = typed && shown;
}

namespace {

// Writes the `n` characters of `line` to standard error. A console shows
// every character; anywhere else the line is UTF-8.
void tell(const wchar_t *line, DWORD n) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode, done;
  if (GetConsoleMode(err, &mode)) {
    WriteConsoleW(err, line, n, &done, nullptr);
    return;
  }
  char bytes[320 * 3];
  int size = WideCharToMultiByte(CP_UTF8, 0, line, static_cast<int>(n), bytes,
                                 sizeof bytes, nullptr, nullptr);
  if (size > 0) WriteFile(err, bytes, static_cast<DWORD>(size), &done, nullptr);
}

} // namespace

void tell_utf16_input() {
  static const wchar_t line[] =
      L"hockey: the input is UTF-16; save it as UTF-8 or code page 850\n";
  tell(line, sizeof line / sizeof line[0] - 1);
}

void tell_write_failure(DWORD error) {
  wchar_t line[320] = L"hockey: cannot write the output: ";
  DWORD n = static_cast<DWORD>(std::wcslen(line));
  if (!reason(error, line + n, 256))
    std::swprintf(line + n, 256, L"error %lu",
                  static_cast<unsigned long>(error));
  n = static_cast<DWORD>(std::wcslen(line));
  line[n++] = L'\n';
  tell(line, n);
}
