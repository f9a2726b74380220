#include "run_binary.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<char *> pointers(std::vector<std::string> &texts) {
  std::vector<char *> p;
  for (std::string &t : texts) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

// Waits for `pid`; its exit status, or 128 + the signal that ended it. A
// process that cannot be waited for fails the test and gives -1.
int wait_for(pid_t pid) {
  if (pid <= 0) return -1; // it never started, and the test has failed
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      return -1;
    }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts the program, in a process group of its own, with `in` and `out` as
// its descriptors 0 and 1, `err` as 2 if it is not -1, and `arguments` after
// its name; with a `peak_report` file, through the launcher that measures
// its peak memory.
pid_t start(int in, int out, std::vector<std::string> environment,
            const std::string &peak_report = "",
            const std::vector<std::string> &arguments = {}, int err = -1) {
  std::vector<std::string> argv = program_command();
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  if (!peak_report.empty() && !emulated())
    argv.insert(argv.begin(), {PEAK_BINARY, peak_report});
  if (environment.empty()) environment = {"TERM=xterm", "LANG=C.UTF-8"};
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (in < 0)
      close(0);
    else
      dup2(in, 0);
    dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    std::signal(SIGPIPE, SIG_DFL);
    exec_program(argv, environment);
  }
  if (pid < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
  return pid;
}

// A pipe whose descriptors are closed in the programs started.
void make_pipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    std::abort();
  }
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

// Runs the program on `in`, its output kept in the outcome.
Outcome run_collected(int in, const std::vector<std::string> &environment) {
  int out[2];
  make_pipe(out);
  pid_t pid = start(in, out[1], environment);
  close(out[1]);
  Outcome outcome;
  outcome.output = collect(out[0], pid);
  outcome.status = wait_for(pid);
  return outcome;
}

} // namespace

std::vector<std::string> program_command() {
  std::vector<std::string> command;
  std::string_view emulator = HOCKEY_EMULATOR; // words split by '|'
  while (!emulator.empty()) {
    std::size_t end = emulator.find('|');
    command.emplace_back(emulator.substr(0, end));
    emulator.remove_prefix(end == emulator.npos ? emulator.size() : end + 1);
  }
  command.emplace_back(HOCKEY_BINARY);
  return command;
}

void exec_program(std::vector<std::string> command,
                  std::vector<std::string> environment) {
  execve(command[0].c_str(), pointers(command).data(),
         pointers(environment).data());
  _exit(127);
}

bool emulated() {
  return program_command().size() > 1;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string temporary_directory() {
  const char *dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

Outcome run_hockey(std::string_view input,
                   const std::vector<std::string> &environment) {
  int in = memfd_create("input", MFD_CLOEXEC);
  if (in < 0 || !write_all(in, input) || lseek(in, 0, SEEK_SET) != 0)
    ADD_FAILURE() << "writing the input: " << std::strerror(errno);
  Outcome outcome = run_collected(in, environment);
  close(in);
  return outcome;
}

Outcome run_hockey_fed(const std::function<void(int fd)> &feed, int output_fd) {
  int input[2], out[2] = {-1, output_fd};
  make_pipe(input);
  if (output_fd < 0) make_pipe(out);
  pid_t feeder = fork();
  if (feeder == 0) {
    close(input[0]);
    if (output_fd < 0) {
      close(out[0]);
      close(out[1]);
    }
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
  pid_t pid = start(input[0], out[1], {}, report);
  close(input[0]);
  Outcome outcome;
  if (output_fd < 0) {
    close(out[1]);
    outcome.output = collect(out[0], pid);
  }
  outcome.status = wait_for(pid);
  char kib[32] = {};
  if (report_fd >= 0 && read(report_fd, kib, sizeof kib - 1) > 0)
    outcome.peak_kib = std::atol(kib);
  close(report_fd);
  unlink(report.c_str());
  wait_for(feeder); // it stops once the program has gone, if not before
  return outcome;
}

Outcome run_hockey_with(int input_fd) {
  return run_collected(input_fd, {});
}

Invoked run_hockey_args(const std::vector<std::string> &arguments,
                        std::string_view input,
                        const std::vector<std::string> &environment,
                        int output_fd) {
  int in = memfd_create("input", MFD_CLOEXEC);
  int err = memfd_create("error", MFD_CLOEXEC);
  write_all(in, input);
  lseek(in, 0, SEEK_SET);
  int out[2] = {output_fd, -1};
  if (output_fd < 0) make_pipe(out);
  pid_t pid = start(in, output_fd < 0 ? out[1] : output_fd, environment, "",
                    arguments, err);
  Invoked invoked;
  if (output_fd < 0) {
    close(out[1]);
    invoked.output = collect(out[0], pid);
  }
  invoked.status = wait_for(pid);
  lseek(err, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(err, buffer, sizeof buffer)) > 0;)
    invoked.error.append(buffer, static_cast<std::size_t>(n));
  close(in);
  close(err);
  return invoked;
}
