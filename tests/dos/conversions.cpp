// The DOS runtime's conversions under other names, for a copy of the console
// built on them here: its strtof and snprintf calls are renamed to these.
#include "decimal.h"
#include "fixed.h"

#include <cstdarg>
#include <cstddef>
#include <cstring>

extern "C" float dos_strtof(const char *text, char **end) {
  const char *stop;
  float value = decimal_to_float(text, &stop);
  if (end != nullptr) *end = const_cast<char *>(stop);
  return value;
}

// Only "%.*f", as on DOS.
extern "C" int dos_snprintf(char *text, std::size_t size, const char *format,
                            ...) {
  if (std::strcmp(format, "%.*f") != 0) return -1;
  va_list arguments;
  va_start(arguments, format);
  int decimals = va_arg(arguments, int);
  int n = format_fixed(text, size, va_arg(arguments, double), decimals);
  va_end(arguments);
  return n;
}
