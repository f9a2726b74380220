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

// The codeset that a locale's name (language_TERRITORY.codeset@modifier)
// gives, into `codeset`: empty where it gives none, or one longer than any
// set's name.
void named_codeset(const char *name, char (&codeset)[32]) {
  codeset[0] = '\0';
  const char *dot = std::strchr(name, '.');
  if (dot == nullptr) return;
  std::size_t length = std::strcspn(dot + 1, "@");
  if (length >= sizeof codeset) return;
  std::memcpy(codeset, dot + 1, length);
  codeset[length] = '\0';
}

bool is_utf8(const char *codeset) {
  return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

// The locale's character set for the character type, as LC_ALL, LC_CTYPE
// and LANG give it. Without a locale, or in the C or POSIX locale, UTF-8:
// what terminals speak. Numbers stay in the C locale. A locale named as
// UTF-8, or as a single-byte set whose table is built in, is taken at its
// word without loading it, which would cost the C library more than the
// rest of a run costs (the alias file read and sorted, a list of the names
// it may be found under): the name is what the operator said the terminal
// speaks, whether or not the locale is installed.
Charset locale_charset() {
  const char *wanted = ctype_locale_name();
  char named[32] = "";
  if (wanted != nullptr) named_codeset(wanted, named);
  if (is_utf8(named)) return Charset::utf8;
  if (built_in_table(named, locale_table)) return Charset::single_byte;
  const char *name = std::setlocale(LC_CTYPE, "");
  if (name == nullptr || std::strcmp(name, "C") == 0 ||
      std::strcmp(name, "POSIX") == 0)
    return Charset::utf8;
  const char *codeset = nl_langinfo(CODESET);
  if (is_utf8(codeset)) return Charset::utf8;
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
