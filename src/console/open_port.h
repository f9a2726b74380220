// What the console's own files share: the port it is open on, and the
// buffers that the readers and the writer keep over it.
#pragma once

#include "port.h"

// The port the console is open on; set by console_open, and its width by
// resize_output.
extern Port open_port;

// Reads input through the port, its start through a byte-order mark if the
// port says it may hold one.
std::size_t read_port(char *buffer, std::size_t size);

// Forgets any input still buffered.
void reset_input();

// Empties the output buffer without writing it.
void reset_output();

// A reader has begun to take an answer: what is written next asks a new
// question, which at a terminal starts a line of its own.
void answer_begun();
