// The usage that the program writes when asked, in the words of the
// edition it is built for.
#pragma once

// The usage, as --help writes it.
extern const char usage[];

// Whether `argument` asks for the usage.
bool asks_for_usage(const char *argument);
