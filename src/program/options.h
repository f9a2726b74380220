// The command line: no operands, and the options --help, --version and
// --encoding=NAME.
#pragma once

#include "console.h"

// Reads the arguments into `encoding`. Returns -1 when the dialogue is to
// run; otherwise the run is over, its answer written (the usage, the version
// or what is wrong with an argument), and this is its exit status.
int read_options(int argc, char **argv, Encoding &encoding);
