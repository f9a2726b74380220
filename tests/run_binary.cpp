#include "run_binary.h"

#include <csignal>
#include <cstdlib>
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

// Waits for `pid` and fills in its exit status.
void wait_for(pid_t pid, Outcome &outcome) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  outcome.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts the program with `in` and `out` as its descriptors 0 and 1; with a
// `peak_report` file, through the launcher that measures its peak memory.
pid_t start(int in, int out, std::vector<std::string> environment,
            const std::string &peak_report = "") {
  std::vector<std::string> argv = {HOCKEY_BINARY};
  if (!peak_report.empty()) argv = {PEAK_BINARY, peak_report, HOCKEY_BINARY};
  if (environment.empty()) environment = {"TERM=xterm", "LANG=C.UTF-8"};
  pid_t pid = fork();
  if (pid == 0) {
    if (in < 0)
      close(0);
    else
      dup2(in, 0);
    dup2(out, 1);
    std::signal(SIGPIPE, SIG_DFL);
    execve(argv[0].c_str(), pointers(argv).data(),
           pointers(environment).data());
    _exit(127);
  }
  return pid;
}

std::string read_back(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buffer[1 << 16];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

} // namespace

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

Outcome run_hockey(std::string_view input,
                   const std::vector<std::string> &environment) {
  int in = memfd_create("input", 0), out = memfd_create("output", 0);
  write_all(in, input);
  lseek(in, 0, SEEK_SET);
  Outcome outcome;
  wait_for(start(in, out, environment), outcome);
  outcome.output = read_back(out);
  close(in);
  close(out);
  return outcome;
}

Outcome run_hockey_fed(const std::function<void(int fd)> &feed, int output_fd) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) std::abort();
  int out = output_fd >= 0 ? output_fd : memfd_create("output", 0);
  pid_t feeder = fork();
  if (feeder == 0) {
    close(pipe_fds[0]);
    std::signal(SIGPIPE, SIG_IGN);
    feed(pipe_fds[1]);
    _exit(0);
  }
  close(pipe_fds[1]);
  Outcome outcome;
  char report[] = "/tmp/hockey-peak-XXXXXX";
  int report_fd = mkstemp(report);
  wait_for(start(pipe_fds[0], out, {}, report), outcome);
  char kib[32] = {};
  if (read(report_fd, kib, sizeof kib - 1) > 0)
    outcome.peak_kib = std::atol(kib);
  close(report_fd);
  unlink(report);
  close(pipe_fds[0]);
  Outcome fed;
  wait_for(feeder, fed);
  if (output_fd < 0) {
    outcome.output = read_back(out);
    close(out);
  }
  return outcome;
}

Outcome run_hockey_with(int input_fd) {
  int out = memfd_create("output", 0);
  Outcome outcome;
  wait_for(start(input_fd, out, {}), outcome);
  outcome.output = read_back(out);
  close(out);
  return outcome;
}

Invoked run_hockey_args(const std::vector<std::string> &arguments,
                        std::string_view input,
                        const std::vector<std::string> &environment,
                        int output_fd) {
  int in = memfd_create("input", 0), err = memfd_create("error", 0);
  int out = output_fd >= 0 ? output_fd : memfd_create("output", 0);
  write_all(in, input);
  lseek(in, 0, SEEK_SET);
  std::vector<std::string> argv = {HOCKEY_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env = environment;
  if (env.empty()) env = {"TERM=xterm", "LANG=C.UTF-8"};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::signal(SIGPIPE, SIG_DFL);
    execve(argv[0].c_str(), pointers(argv).data(), pointers(env).data());
    _exit(127);
  }
  Outcome waited;
  wait_for(pid, waited);
  Invoked invoked;
  invoked.status = waited.status;
  invoked.error = read_back(err);
  if (output_fd < 0) {
    invoked.output = read_back(out);
    close(out);
  }
  close(in);
  close(err);
  return invoked;
}
