// What a terminal shows: the program's output played on a screen, for the
// tests that look at the screen and for the failures that show it.
#pragma once

#include <cstddef>
#include <string>

// What a terminal of `columns` by `rows` characters that scrolls at its foot
// shows after `seen`: text in UTF-8, line ends, backspaces, and the control
// sequences that the program and wine's console use (the cursor moved,
// rows and the screen erased; any other is left out). Its rows are given from
// the top, blanks at their ends and blank rows at the foot left out, each row
// ended by a line end.
std::string screen_of(const std::string &seen, std::size_t columns = 80,
                      std::size_t rows = 25);

// The screen as a failure shows it: each row after a bar, so that its
// blanks show, and printable.
std::string framed(const std::string &screen);
