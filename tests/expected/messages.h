// The program's messages on standard error, and the first line of its
// usage, as it writes them, to build what a run must show. Every message is
// here, and only here.
#pragma once

#include <string>

namespace messages {

// The refusal of a wrong argument, `what` telling what is wrong with it.
inline std::string refusal(const std::string &what) {
  return "hockey: " + what + "; see 'hockey --help'\n";
}

// The start of the message of a write, or of a read, that failed; the
// system's reason and a line end follow.
inline const std::string write_failure = "hockey: cannot write the output: ";
inline const std::string read_failure = "hockey: cannot read the input: ";

// The refusal of input in UTF-16.
inline const std::string utf16_input =
    "hockey: the input is UTF-16; save it as UTF-8 or code page 850\n";

// The usage's first line.
inline const std::string usage_start = "Usage: hockey [--encoding=NAME]\n";

} // namespace messages
