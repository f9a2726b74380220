// The usage of the program as Windows users have it: the zip's LEIAME.TXT
// in place of a manual page, the console's code page, and /? beside --help.
#include "usage.h"

#include <cstring>

const char usage[] = HOCKEY_USAGE_START
    "                   850), utf-8 (also utf8), or locale (the console's\n"
    "                   code page, as chcp shows it); in any case\n"
    "  --help, /?       write this help and exit\n"
    "  --version        write the version and exit\n"
    "\n"
    "In a console the program reads and writes every character of code\n"
    "page 850, whatever the console's code page.\n"
    "Exit status: 0 after the report, 1 when no player was complete, 2 when\n"
    "the input is UTF-16, the output could not be written, or an argument\n"
    "is wrong.\n"
    "See LEIAME.TXT (README.TXT in English) for the whole dialogue.\n";

bool asks_for_usage(const char *argument) {
  return std::strcmp(argument, "--help") == 0 ||
         std::strcmp(argument, "/?") == 0;
}
