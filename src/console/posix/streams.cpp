// The POSIX port's knowledge of its streams: the locale's character set, the
// terminal's width, and standard error for the messages.
#include "streams.h"

#include "charset.h"
#include "cp850.h"
#include "descriptors.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

SingleByte locale_table; // the locale's set, where it is a single-byte one

// Only ASCII passes: the way to a set that the C library cannot convert.
void ascii_only(SingleByte &table) {
  for (int k = 0; k < 128; ++k) table.from_cp850[k] = '?';
  for (int k = 0; k < 256; ++k)
    table.to_cp850[k] = k < 0x80 ? static_cast<char>(k) : unmappable;
}

bool is_cp850(const SingleByte &table) {
  for (int k = 0; k < 128; ++k)
    if (table.from_cp850[k] != static_cast<char>(0x80 + k)) return false;
  for (int k = 0; k < 256; ++k)
    if (table.to_cp850[k] != static_cast<char>(k)) return false;
  return true;
}

// The locale that the character type comes from: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty, as the C library takes it.
const char *ctype_locale_name() {
  for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char *value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

// Whether a locale's name (language_TERRITORY.codeset@modifier) names
// UTF-8 as its codeset, by any of its spellings: utf8, UTF-8, utf-8...
bool named_utf8(const char *name) {
  const char *dot = std::strchr(name, '.');
  if (dot == nullptr) return false;
  const char *at = std::strchr(dot, '@');
  std::size_t length = at != nullptr ? at - dot - 1 : std::strlen(dot + 1);
  return (length == 4 && strncasecmp(dot + 1, "utf8", 4) == 0) ||
         (length == 5 && strncasecmp(dot + 1, "utf-8", 5) == 0);
}

// The locale's character set for the character type, as LC_ALL, LC_CTYPE
// and LANG give it. Without a locale, or in the C or POSIX locale, UTF-8:
// what terminals speak. Numbers stay in the C locale. A locale named as
// UTF-8 is taken at its word without loading it, which would cost more
// than the rest of a run: were it missing, the answer would be UTF-8 too.
Charset locale_charset() {
  const char *wanted = ctype_locale_name();
  if (wanted != nullptr && named_utf8(wanted)) return Charset::utf8;
  const char *name = std::setlocale(LC_CTYPE, "");
  if (name == nullptr || std::strcmp(name, "C") == 0 ||
      std::strcmp(name, "POSIX") == 0)
    return Charset::utf8;
  const char *codeset = nl_langinfo(CODESET);
  if (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0)
    return Charset::utf8;
  if (!built_in_table(codeset, locale_table) &&
      !single_byte_table(codeset, locale_table))
    ascii_only(locale_table);
  return is_cp850(locale_table) ? Charset::cp850 : Charset::single_byte;
}

} // namespace

int terminal_columns() {
  winsize size{};
  if (uninterrupted([&] { return ioctl(1, TIOCGWINSZ, &size); }) != 0)
    return -1;
  return size.ws_col;
}

void describe_streams(Port &port, bool input_is_terminal, int columns,
                      Encoding redirected) {
  bool output_is_terminal = columns >= 0;
  bool local =
      input_is_terminal || output_is_terminal || redirected == Encoding::locale;
  Charset terminal = local ? locale_charset() : Charset::utf8;
  Charset other = redirected == Encoding::cp850  ? Charset::cp850
                  : redirected == Encoding::utf8 ? Charset::utf8
                                                 : terminal;
  port.input = input_is_terminal ? terminal : other;
  port.output = output_is_terminal ? terminal : other;
  port.table = &locale_table;
  port.width = !output_is_terminal ? 0 : columns > 0 ? columns : 80;
  port.echo = input_is_terminal && output_is_terminal;
}

void write_error(const char *bytes, std::size_t size) {
  write_fully(2, bytes, size);
}
