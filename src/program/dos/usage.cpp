// The usage of the program as DOS users have it: the zip's LEIAME.TXT in
// place of a manual page, code page 850 as it is, and /? beside --help.
#include "usage.h"

#include <cstring>

const char usage[] = HOCKEY_USAGE_START
    "                   850), utf-8 (also utf8), or locale (code page 850,\n"
    "                   as at the console); in any case\n"
    "  --help, /?       write this help and exit\n"
    "  --version        write the version and exit\n"
    "\n"
    "At the console the program reads and writes code page 850 as it is:\n"
    "accents show right where the display's code page is 850.\n"
    "Exit status: 0 after the report, 1 when no player was complete, 2 when\n"
    "the input could not be read, the output could not be written, or an\n"
    "argument is wrong.\n"
    "See LEIAME.TXT for the whole dialogue.\n";

bool asks_for_usage(const char *argument) {
  return std::strcmp(argument, "--help") == 0 ||
         std::strcmp(argument, "/?") == 0;
}
