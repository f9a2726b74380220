// What the console's own files share: the port it is open on, and the
// buffers that the readers and the writer keep over it.
#pragma once

#include "port.h"

// The port the console is open on; set by console_open, and its width by
// resize_output.
extern Port open_port;

// Forgets any input still buffered.
void reset_input();

// Empties the output buffer without writing it.
void reset_output();

// The terminal has echoed a typed line end: its cursor is at a line's start.
void line_started();

// A reader has begun to take an answer: what is written next asks a new
// question, which at a terminal starts a line of its own.
void answer_begun();
