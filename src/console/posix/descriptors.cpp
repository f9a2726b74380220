// Waits, writes and terminal calls that retry what passes: an interruption
// at once, a descriptor that would block once it is ready, a poll that
// lacked memory or room after a short pause.
#include "descriptors.h"

#include <cerrno>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

void pause_briefly() {
  timespec pause{0, 10'000'000}; // 10 ms
  nanosleep(&pause, nullptr);
}

} // namespace

bool would_block(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// A descriptor left non-blocking by whoever shares it gets here rather than
// having its flags changed: they belong to every process that shares it.
bool wait_ready(int fd, short events) {
  pollfd p{fd, events, 0};
  for (;;) {
    if (poll(&p, 1, -1) >= 0) return true;
    if (would_block(errno) || errno == ENOMEM)
      pause_briefly();
    else if (errno != EINTR)
      return false;
  }
}

int write_fully(int fd, const char *bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && would_block(errno) && wait_ready(fd, POLLOUT)) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

bool is_terminal(int fd) {
  for (;;) {
    errno = 0;
    if (isatty(fd) == 1) return true;
    if (errno != EINTR) return false;
  }
}
