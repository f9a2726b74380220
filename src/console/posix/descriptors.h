// Waits, writes and terminal calls on the process's descriptors through
// every interruption and wait that can pass.
#pragma once

#include <cerrno>
#include <cstddef>

// Whether `error` says that the descriptor would block.
bool would_block(int error);

// Waits until `fd` is ready for `events`; false, errno set, on an error that
// no retry mends.
bool wait_ready(int fd, short events);

// Writes all `size` bytes to `fd`; 0 once written, else the error that
// stopped it (EIO for a write that wrote nothing).
int write_fully(int fd, const char *bytes, std::size_t size);

// Makes `call` (a system call's wrapper that returns -1 and sets errno on
// failure) again for as long as a signal interrupts it; returns its result.
// Safe in a signal handler where `call` is.
template <typename Call> auto uninterrupted(Call call) {
  decltype(call()) result;
  do result = call();
  while (result == -1 && errno == EINTR);
  return result;
}

// Whether `fd` is a terminal, asked again if a signal interrupts the
// asking.
bool is_terminal(int fd);
