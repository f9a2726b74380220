// Reads and writes on the process's descriptors through every interruption
// and wait that can pass.
#pragma once

#include <cstddef>
#include <sys/types.h>

// Reads at most `size` bytes of `fd`: how many, 0 at its end, or -1 with
// errno set on an error that no retry mends.
ssize_t read_some(int fd, char *buffer, std::size_t size);

// Writes all `size` bytes to `fd`; 0 once written, else the error that
// stopped it (EIO for a write that wrote nothing).
int write_fully(int fd, const char *bytes, std::size_t size);
