// The usage of the program as a POSIX system has it, with its manual page.
#include "usage.h"

#include <cstring>

const char usage[] = HOCKEY_USAGE_START
    "                   850), utf-8 (also utf8), or locale (the locale's,\n"
    "                   as at a terminal); in any case\n"
    "  --help           write this help and exit\n"
    "  --version        write the version and exit\n"
    "\n"
    "At a terminal the program reads and writes the locale's character set.\n"
    "Exit status: 0 after the report, 1 when no player was complete, 2 when\n"
    "the input could not be read, the output could not be written, or an\n"
    "argument is wrong.\n"
    "See hockey(1) for the whole dialogue and the reading rules.\n";

bool asks_for_usage(const char *argument) {
  return std::strcmp(argument, "--help") == 0;
}
