// Waits and writes on the process's descriptors through every interruption
// and wait that can pass.
#pragma once

#include <cstddef>

// Whether `error` says that the descriptor would block.
bool would_block(int error);

// Waits until `fd` is ready for `events`; false, errno set, on an error that
// no retry mends.
bool wait_ready(int fd, short events);

// Writes all `size` bytes to `fd`; 0 once written, else the error that
// stopped it (EIO for a write that wrote nothing).
int write_fully(int fd, const char *bytes, std::size_t size);
