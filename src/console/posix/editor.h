// The program's own line editing, at a POSIX terminal whose ICANON and ECHO
// are off (terminal.h). A line is echoed as it is edited, and only once the
// program reads it: what was typed ahead or pasted waits unshown, so that
// each line appears after the question that reads it, in order, however it
// arrives. Erase, kill, word-erase and the end of input are the terminal's
// own keys; Ctrl-C and Ctrl-Z stay the terminal's signals.
#pragma once

#include "port.h"

#include <cstddef>

// Starts editing keys from `read_keys`, which reads at most `size` bytes of
// them and returns how many, 0 once there are no more; the echo goes out
// through `write`. The line is in `input`'s character set.
void start_editing(std::size_t (*read_keys)(char *keys, std::size_t size),
                   void (*write)(const char *bytes, std::size_t size),
                   Charset input);

// A port's read: reads keys until a line is entered (Enter, or the end key
// after some text), echoing each as it is edited, and hands over at most
// `size` bytes of the line, its line end included; 0 at the end of input
// (the end key on an empty line, or no more keys).
std::size_t read_line(char *buffer, std::size_t size);

// Shows the line being typed again, after its question was written again.
void show_line_again();
