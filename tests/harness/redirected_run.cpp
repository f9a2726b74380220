#include "redirected_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A redirected run: in a process group of its own, so that a run past the
// cap can be ended with all it started; without an environment of its own,
// an xterm in UTF-8.
Launch redirected(int in, int out, const std::vector<std::string> &environment,
                  const std::vector<std::string> &arguments = {}) {
  Launch launch;
  launch.arguments = arguments;
  launch.environment = environment.empty() ? plain_environment : environment;
  launch.in = in < 0 ? closed_fd : in;
  launch.out = out;
  launch.own_group = true;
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

// Reads the output of the run `pid` until it ends, or until it passes the
// cap; then the run is ended, the test fails and only the start is kept, so
// that the checks that follow do not print megabytes.
std::string collect(int fd, pid_t pid) {
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (text.size() + static_cast<std::size_t>(n) > output_cap) {
      if (pid > 0) kill(-pid, SIGKILL);
      ADD_FAILURE() << "the run wrote more than " << output_cap
                    << " bytes, far beyond any test's output: it was ended; "
                       "its output is cut to its first kilobyte";
      text.resize(1024);
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

// Runs `launch` once with its output into a pipe, kept in the returned
// text, or into `launch.out` where that is set; `status` gets how it ended.
std::string run_once(Launch launch, int &status) {
  int out[2] = {-1, -1};
  if (launch.out < 0) {
    make_pipe(out);
    launch.out = out[1];
  }
  pid_t pid = start(launch);
  std::string output;
  if (out[1] >= 0) {
    close(out[1]);
    output = collect(out[0], pid);
  }
  status = wait_exit(pid);
  return output;
}

// Runs `launch` as run_once does. Under wine a start now and then fails
// before the program runs: wine ends with status 1 having written nothing,
// which hockey.exe never does, its greeting coming before any end. Such a
// start is made again, twice at the most, the input from its start.
std::string run_collected(const Launch &launch, int &status) {
  std::string output = run_once(launch, status);
#ifdef HOCKEY_WINE
  for (int again = 0;
       again < 2 && launch.out < 0 && status == 1 && output.empty(); ++again) {
    if (launch.in >= 0) lseek(launch.in, 0, SEEK_SET);
    output = run_once(launch, status);
  }
#endif
  return output;
}

} // namespace

Outcome run_hockey(std::string_view input,
                   const std::vector<std::string> &environment) {
  int in = input_file(input);
  Outcome outcome;
  outcome.output =
      run_collected(redirected(in, -1, environment), outcome.status);
  close(in);
  return outcome;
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
  Launch launch = redirected(input[0], output_fd, {});
  launch.peak_report = report;
  Outcome outcome;
  outcome.output = run_collected(launch, outcome.status);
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
  Outcome outcome;
  outcome.output = run_collected(redirected(input_fd, -1, {}), outcome.status);
  return outcome;
}

Invoked run_hockey_args(const std::vector<std::string> &arguments,
                        std::string_view input,
                        const std::vector<std::string> &environment,
                        int output_fd) {
  int in = input_file(input);
  int err = memfd_create("error", MFD_CLOEXEC);
  if (err < 0)
    ADD_FAILURE() << "making the error file: " << std::strerror(errno);
  Launch launch = redirected(in, output_fd, environment, arguments);
  launch.err = err;
  Invoked invoked;
  invoked.output = run_collected(launch, invoked.status);
  invoked.error = file_contents(err);
  close(in);
  close(err);
  return invoked;
}
