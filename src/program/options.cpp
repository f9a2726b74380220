// The command line. Its answers are no dialogue, so the console is never
// opened for them: the usage and the version go through the port's own
// writer, a wrong argument's message to standard error.
#include "options.h"
#include "usage.h"

#include <cstdio>
#include <cstring>

namespace {

const char version[] = "hockey " HOCKEY_VERSION "\n";

// Says on one line of standard error what is wrong with `argument`, a
// control character in it shown as '?'; returns the run's exit status.
int refuse(const char *what, const char *argument) {
  static char buffer[1024];
  std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
  std::fprintf(stderr, "hockey: %s '", what);
  for (const char *p = argument; *p != '\0'; ++p) {
    auto c = static_cast<unsigned char>(*p);
    std::fputc(c < 0x20 || c == 0x7F ? '?' : c, stderr);
  }
  std::fputs("'; see 'hockey --help'\n", stderr);
  std::fflush(stderr);
  return 2;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether two names are the same but for the case of ASCII letters.
bool same_name(const char *a, const char *b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}

// Whether `argument` asks for the usage: --help, or one of the edition's
// switches.
bool asks_for_usage(const char *argument) {
  if (std::strcmp(argument, "--help") == 0) return true;
  for (const char *const *s = help_switches; *s != nullptr; ++s)
    if (same_name(argument, *s)) return true;
  return false;
}

// The encoding that `name` stands for, in upper or lower case; false for
// none.
bool encoding_named(const char *name, Encoding &encoding) {
  const struct {
    const char *name;
    Encoding encoding;
  } names[] = {{"cp850", Encoding::cp850}, {"ibm850", Encoding::cp850},
               {"850", Encoding::cp850},   {"utf-8", Encoding::utf8},
               {"utf8", Encoding::utf8},   {"locale", Encoding::locale}};
  for (const auto &n : names)
    if (same_name(name, n.name)) {
      encoding = n.encoding;
      return true;
    }
  return false;
}

} // namespace

int read_options(int argc, char **argv, Encoding &encoding) {
  static const char prefix[] = "--encoding=";
  for (int k = 1; k < argc; ++k) {
    const char *a = argv[k];
    if (asks_for_usage(a)) return write_answer(usage);
    if (std::strcmp(a, "--version") == 0) return write_answer(version);
    if (std::strncmp(a, prefix, sizeof prefix - 1) == 0) {
      if (!encoding_named(a + sizeof prefix - 1, encoding))
        return refuse("unknown encoding in", a);
    } else if (std::strcmp(a, "--encoding") == 0) {
      return refuse("no encoding named in", a);
    } else if (std::strcmp(a, "--") == 0) {
      if (k + 1 < argc) return refuse("unexpected operand", argv[k + 1]);
    } else if (a[0] == '-' && a[1] != '\0') {
      return refuse("unknown option", a);
    } else {
      return refuse("unexpected operand", a);
    }
  }
  return -1;
}
