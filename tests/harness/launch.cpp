#include "launch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

namespace {

// A shell starts a command in the background with SIGINT and SIGQUIT
// ignored, and every program this process starts would inherit that: the
// tests start from their defaults, and a test that wants them ignored
// ignores them itself.
[[maybe_unused]] const bool defaults = [] {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGQUIT, SIG_DFL);
  return true;
}();

std::vector<char *> pointers(std::vector<std::string> &texts) {
  std::vector<char *> p;
  for (std::string &t : texts) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

// Puts `fd` in place of descriptor `target`, or closes it.
void place(int fd, int target) {
  if (fd == closed_fd)
    close(target);
  else if (fd >= 0)
    dup2(fd, target);
}

// The child's side: its terminal, group and descriptors, then the program;
// a program that cannot be run ends the child with status 127.
[[noreturn]] void become_program(const Launch &launch,
                                 std::vector<std::string> command) {
  if (launch.terminal >= 0 && login_tty(launch.terminal) != 0) _exit(127);
  if (launch.own_group) setpgid(0, 0);
  if (launch.foreground) {
    // A background group may not hand itself the terminal otherwise.
    std::signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(0, getpid());
    std::signal(SIGTTOU, SIG_DFL);
  }
  place(launch.in, 0);
  place(launch.out, 1);
  place(launch.err, 2);
  std::signal(SIGPIPE, SIG_DFL);
  std::vector<std::string> environment = launch.environment;
  execve(command[0].c_str(), pointers(command).data(),
         pointers(environment).data());
  _exit(127);
}

} // namespace

pid_t start(const Launch &launch) {
  std::vector<std::string> command = program_command();
  command.insert(command.end(), launch.arguments.begin(),
                 launch.arguments.end());
  if (!launch.peak_report.empty() && !emulated())
    command.insert(command.begin(), {PEAK_BINARY, launch.peak_report});
  command.insert(command.begin(), launch.prefix.begin(), launch.prefix.end());
  pid_t pid = fork();
  if (pid == 0) become_program(launch, command);
  if (pid < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
  return pid;
}

int exit_code(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                : 128 + WTERMSIG(wait_status);
}

bool has_ended(pid_t pid, int *code) {
  siginfo_t info{};
  if (pid <= 0 ||
      waitid(P_PID, static_cast<id_t>(pid), &info,
             WEXITED | WNOHANG | WNOWAIT) != 0 ||
      info.si_pid != pid)
    return false;
  if (code != nullptr)
    *code = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
  return true;
}

int wait_exit(pid_t pid) {
  if (pid <= 0) return -1; // it never started, and the test has failed
  Progress progress(pid);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return exit_code(status);
    if (r < 0 && errno != EINTR) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      return -1;
    }
    if (r == 0 && progress.stalled()) {
      kill(pid, SIGKILL);
      ADD_FAILURE() << "awaited the end of the run; it neither read nor "
                       "wrote for "
                    << seconds(wait_ms) << ": it was killed";
      waitpid(pid, &status, 0);
      return exit_code(status);
    }
    if (r == 0) usleep(1000);
  }
}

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

std::string file_contents(int fd) {
  std::string text;
  char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}
