#include "redirected_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// `launch` as a redirected run on the input `in` (closed if -1): in a
// process group of its own, so that a hung run or one past the cap can be
// ended with all it started; without an environment of its own, an xterm
// in UTF-8.
Launch redirected(Launch launch, int in) {
  launch.in = in < 0 ? closed_fd : in;
  launch.own_group = true;
  if (launch.environment.empty()) launch.environment = plain_environment;
  return launch;
}

// A pipe whose descriptors are closed in the programs started.
void make_pipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    std::abort();
  }
}

// A file in memory that holds `input`, read from its start; a failure to
// make it fails the test.
int input_file(std::string_view input) {
  int in = memfd_create("input", MFD_CLOEXEC);
  if (in < 0 || !write_all(in, input) || lseek(in, 0, SEEK_SET) != 0)
    ADD_FAILURE() << "writing the input: " << std::strerror(errno);
  return in;
}

// Reads the run `pid`'s standard output and error from the pipes `out` and
// `err` (-1 where one is not kept) into `outcome` until both are closed, or
// the run has ended and what it wrote is read: another process may hold
// them open (wine's own, started by the run). A run that neither reads nor
// writes for wait_ms is taken as hung, and one that writes past the cap as
// writing forever: either is ended with all it started and the test fails;
// of a run past the cap only the start of the output is kept, so that the
// checks that follow do not print megabytes.
void collect(int out, int err, pid_t pid, Outcome &outcome) {
  Progress progress(pid);
  pollfd p[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string *kept[2] = {&outcome.output, &outcome.error};
  char buffer[1 << 16];
  bool gone = false; // the run has ended: what is left is read, not awaited
  while (p[0].fd >= 0 || p[1].fd >= 0) {
    // Long enough to look at the run seldom, short enough to see a hang.
    int ready = poll(p, 2, gone ? 0 : 500);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 && gone) break;
    if (ready == 0 && has_ended(pid)) {
      gone = true;
      continue;
    }
    if (ready == 0 && progress.stalled()) {
      if (pid > 0) kill(-pid, SIGKILL);
      ADD_FAILURE() << "awaited the end of the run; it neither read nor "
                       "wrote for "
                    << seconds(wait_ms) << ": it was ended. Its output ended "
                    << "with " << last_bytes(outcome.output);
      break;
    }
    for (int k = 0; k < 2 && ready > 0; ++k) {
      if (p[k].fd < 0 || p[k].revents == 0) continue;
      ssize_t n = read(p[k].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(p[k].fd);
        p[k].fd = -1;
        continue;
      }
      kept[k]->append(buffer, static_cast<std::size_t>(n));
    }
    if (outcome.output.size() + outcome.error.size() > output_cap) {
      if (pid > 0) kill(-pid, SIGKILL);
      ADD_FAILURE() << "the run wrote more than " << output_cap
                    << " bytes, far beyond any test's output: it was ended; "
                       "its output is cut to its first kilobyte";
      outcome.output.resize(std::min<std::size_t>(outcome.output.size(), 1024));
      break;
    }
  }
  for (const pollfd &left : p)
    if (left.fd >= 0) close(left.fd);
}

// Runs `launch` once; its standard output and error go into pipes, kept in
// the outcome, unless `launch` says where they go.
Outcome run_once(Launch launch) {
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  if (launch.out < 0) {
    make_pipe(out);
    launch.out = out[1];
  }
  if (launch.err < 0) {
    make_pipe(err);
    launch.err = err[1];
  }
  pid_t pid = start(launch);
  for (int end : {out[1], err[1]})
    if (end >= 0) close(end);
  Outcome outcome;
  collect(out[0], err[0], pid, outcome);
  outcome.status = wait_exit(pid);
  return outcome;
}

// Runs `launch` as run_once does. Under wine a start now and then fails
// before the program runs: wine ends with status 1 having written nothing,
// which hockey.exe never does, its greeting coming before any end. Such a
// start is made again, twice at the most, the input from where it stood.
Outcome run_collected(const Launch &launch) {
#ifndef HOCKEY_WINE
  return run_once(launch);
#else
  const off_t input_at = launch.in >= 0 ? lseek(launch.in, 0, SEEK_CUR) : -1;
  Outcome outcome = run_once(launch);
  for (int again = 0; again < 2 && launch.out < 0 && outcome.status == 1 &&
                      outcome.output.empty();
       ++again) {
    if (input_at >= 0) lseek(launch.in, input_at, SEEK_SET);
    outcome = run_once(launch);
  }
  return outcome;
#endif
}

} // namespace

Outcome run_redirected(const Launch &launch, std::string_view input) {
  int in = input_file(input);
  Outcome outcome = run_collected(redirected(launch, in));
  close(in);
  return outcome;
}

Outcome run_hockey(std::string_view input,
                   const std::vector<std::string> &environment) {
  return run_hockey_args({}, input, environment);
}

Outcome run_hockey_fed(const std::function<void(int fd)> &feed, int output_fd) {
  int input[2];
  make_pipe(input);
  pid_t feeder = fork();
  if (feeder == 0) {
    close(input[0]);
    std::signal(SIGPIPE, SIG_IGN);
    feed(input[1]);
    _exit(0);
  }
  if (feeder < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
  close(input[1]);
  std::string report = temporary_directory() + "/hockey-peak-XXXXXX";
  int report_fd = mkostemp(report.data(), O_CLOEXEC);
  if (report_fd < 0)
    ADD_FAILURE() << "creating " << report << ": " << std::strerror(errno);
  Launch launch;
  launch.out = output_fd;
  launch.peak_report = report;
  Outcome outcome = run_collected(redirected(launch, input[0]));
  close(input[0]);
  char kib[32] = {};
  if (report_fd >= 0 && read(report_fd, kib, sizeof kib - 1) > 0)
    outcome.peak_kib = std::atol(kib);
  close(report_fd);
  unlink(report.c_str());
  wait_exit(feeder); // it stops once the program has gone, if not before
  return outcome;
}

Outcome run_hockey_with(int input_fd) {
  return run_collected(redirected({}, input_fd));
}

Outcome run_hockey_args(const std::vector<std::string> &arguments,
                        std::string_view input,
                        const std::vector<std::string> &environment,
                        int output_fd) {
  Launch launch;
  launch.arguments = arguments;
  launch.environment = environment;
  launch.out = output_fd;
  return run_redirected(launch, input);
}
