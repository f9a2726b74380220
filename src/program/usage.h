// The usage that the program writes when asked, in the words of the
// edition it is built for: the build picks the file that defines it.
#pragma once

// What the usage of every edition begins with: the program, and the start
// of --encoding, whose sets each edition names in its own words.
#define HOCKEY_USAGE_START                                                     \
  "Usage: hockey [--encoding=NAME]\n"                                          \
  "Evaluate hockey players: a dialogue in Portuguese takes in the data of\n"   \
  "one player after another, then the best player or players are "             \
  "reported.\n"                                                                \
  "\n"                                                                         \
  "  --encoding=NAME  the character set of redirected input and output:\n"     \
  "                   cp850 (code page 850, the default; also ibm850,\n"

// The usage, as --help writes it.
extern const char usage[];

// Whether `argument` asks for the usage.
bool asks_for_usage(const char *argument);
