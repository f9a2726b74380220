// The usage of the program: one text for every edition, and beside it the
// few lines that differ by edition, which the build names
// (HOCKEY_FOR_POSIX, HOCKEY_FOR_WINDOWS, HOCKEY_FOR_DOS): what
// --encoding=locale stands for, which switches ask for the usage beside
// --help, how the program reads and writes where it is typed at, and where
// the whole dialogue is told.
#include "usage.h"

#if defined(HOCKEY_FOR_DOS)
// DOS: code page 850 at the console; the zip's LEIAME.TXT.
#define LOCALE_LINES                                                           \
  "                   850), utf-8 (also utf8), or locale (code page 850,\n"    \
  "                   as at the console); the names may be\n"
#define HELP_LINE                                                              \
  "  --help, /?       write this help and exit (also /h, /help, -?)\n"
#define TYPED_AT_LINES                                                         \
  "At the console the program reads and writes code page 850 as it is:\n"      \
  "accents show right where the display's code page is 850.\n"
#define SEE_LINE "See LEIAME.TXT for the whole dialogue.\n"
#define HELP_SWITCHES                                                          \
  { "/?", "/h", "/help", "-?", nullptr }
#elif defined(HOCKEY_FOR_WINDOWS)
// Windows: the console's code page, and every character in a console; the
// zip's LEIAME.TXT and README.TXT.
#define LOCALE_LINES                                                           \
  "                   850), utf-8 (also utf8), or locale (the console's\n"     \
  "                   code page, as chcp shows it); the names may be\n"
#define HELP_LINE                                                              \
  "  --help, /?       write this help and exit (also /h, /help, -?)\n"
#define TYPED_AT_LINES                                                         \
  "In a console the program reads and writes every character of code\n"        \
  "page 850, whatever the console's code page.\n"
#define SEE_LINE                                                               \
  "See LEIAME.TXT (README.TXT in English) for the whole dialogue.\n"
#define HELP_SWITCHES                                                          \
  { "/?", "/h", "/help", "-?", nullptr }
#else
// A POSIX system, and the web edition: the locale's set at a terminal; the
// manual page.
#define LOCALE_LINES                                                           \
  "                   850), utf-8 (also utf8), or locale (the locale's,\n"     \
  "                   as at a terminal); the names may be\n"
#define HELP_LINE "  --help           write this help and exit\n"
#define TYPED_AT_LINES                                                         \
  "At a terminal the program reads and writes the locale's character set.\n"
#define SEE_LINE "See hockey(1) for the whole dialogue and the reading rules.\n"
#define HELP_SWITCHES                                                          \
  { nullptr }
#endif

// Line for line as it is written, the lines of the edition in their places.
// clang-format off
const char usage[] =
    "Usage: hockey [--encoding=NAME]\n"
    "Evaluate hockey players: a dialogue in Portuguese takes in the data of\n"
    "one player after another, then the best player or players are reported.\n"
    "\n"
    "  --encoding=NAME  the character set of redirected input and output:\n"
    "                   cp850 (code page 850, the default; also ibm850,\n"
    LOCALE_LINES
    "                   written in upper or lower case\n"
    HELP_LINE
    "  --version        write the version and exit\n"
    "\n"
    TYPED_AT_LINES
    "Exit status: 0 after the report, 1 when no player was complete, 2 when\n"
    "the input could not be read, the output could not be written, or an\n"
    "argument is wrong.\n"
    SEE_LINE;
// clang-format on

const char *const help_switches[] = HELP_SWITCHES;
