// The usage that the program writes when asked, in the words of the
// edition it is built for.
#pragma once

// The usage, as --help writes it.
extern const char usage[];

// The switches that ask for the usage beside --help, in upper or lower
// case, as commands on DOS and Windows take them there (/?, /h, /help, -?);
// none on POSIX. Ended by a null.
extern const char *const help_switches[];
