#include "job_control.h"
#include "launch.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One report of the shell: 'P' and the program's pid once it is started,
// then 'S' stopped, 'C' continued, 'E' ended with `value` as its status.
struct Report {
  char kind;
  int value;
};

void send(int fd, Report r) {
  if (write(fd, &r, sizeof r) != sizeof r) _exit(3);
}

// What the shell writes to the terminal once the program has ended. The
// terminal hands its output on to the master a little later than it is
// written, so the program's last lines may still be on their way when its
// end is reported; the mark comes behind them, and once it is read they are
// all there. No program's output holds it, and it has no newline and no
// lowercase letter, which the output settings the program leaves could change.
const std::string end_mark = "\036END OF THE JOB\036";

// Writes the end mark. The program is gone from the foreground, and a
// background write to a terminal with TOSTOP would stop the shell unless
// SIGTTOU is ignored.
void mark_the_end() {
  signal(SIGTTOU, SIG_IGN);
  if (!write_all(STDOUT_FILENO, end_mark)) _exit(3);
}

// The shell: waits for the go-ahead on `go`, starts the program in a
// process group of its own in the terminal's foreground, reports what
// happens to it, and keeps the terminal open until `go` closes.
[[noreturn]] void shell(int go, int reports,
                        const std::vector<std::string> &environment) {
  char byte;
  if (read(go, &byte, 1) != 1) _exit(3);
  Launch launch;
  launch.environment = environment;
  launch.in = launch.out = launch.err = -1; // the terminal, inherited
  launch.own_group = true;
  launch.foreground = true;
  fcntl(go, F_SETFD, FD_CLOEXEC);
  fcntl(reports, F_SETFD, FD_CLOEXEC);
  pid_t program = start(launch);
  if (program < 0) _exit(3);
  setpgid(program, program);
  send(reports, {'P', program});
  for (;;) {
    int status = 0;
    if (waitpid(program, &status, WUNTRACED | WCONTINUED) < 0) {
      if (errno == EINTR) continue;
      _exit(3);
    }
    if (WIFSTOPPED(status)) {
      send(reports, {'S', WSTOPSIG(status)});
    } else if (WIFCONTINUED(status)) {
      send(reports, {'C', 0});
    } else {
      mark_the_end();
      send(reports, {'E', exit_code(status)});
      break;
    }
  }
  while (read(go, &byte, 1) > 0) {
  }
  _exit(0);
}

// Reads one report, keeping what the terminal shows meanwhile; false if the
// shell goes quiet or away.
bool read_report(Job &job, Report &r) {
  for (;;) {
    pollfd p[2] = {{job.reports, POLLIN, 0}, {job.pty.master, POLLIN, 0}};
    int ready = poll(p, job.pty.master >= 0 ? 2 : 1, hang_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    if (p[1].revents != 0) {
      char buffer[4096];
      ssize_t n = read(job.pty.master, buffer, sizeof buffer);
      if (n > 0) job.pty.seen.append(buffer, static_cast<std::size_t>(n));
    }
    if (p[0].revents != 0) return read(job.reports, &r, sizeof r) == sizeof r;
  }
}

} // namespace

bool start_job(Job &job, const std::vector<std::string> &environment,
               tcflag_t input_flags) {
  int go[2], reports[2];
  if (pipe(go) != 0) return false;
  if (pipe(reports) != 0) return false;
  termios settings = cooked();
  settings.c_iflag |= input_flags;
  job.pty.pid = forkpty(&job.pty.master, nullptr, &settings, nullptr);
  if (job.pty.pid == 0) {
    close(go[1]);
    close(reports[0]);
    shell(go[0], reports[1], environment);
  }
  close(go[0]);
  close(reports[1]);
  job.hold = go[1];
  job.reports = reports[0];
  if (job.pty.pid < 0 || !read_job_settings(job, job.found)) return false;
  Report started{};
  if (write(job.hold, "g", 1) != 1 || !read_report(job, started)) return false;
  job.program = started.value;
  return started.kind == 'P';
}

Event next_event(Job &job, int *status) {
  Report r{};
  if (!read_report(job, r)) return Event::lost;
  if (r.kind == 'S') return Event::stopped;
  if (r.kind == 'C') return Event::continued;
  if (r.kind != 'E') return Event::lost;
  job.ended = true;
  if (status != nullptr) *status = r.value;
  if (!read_until(job.pty, end_mark)) return Event::lost;
  job.pty.seen.erase(job.pty.seen.rfind(end_mark), end_mark.size());
  return Event::ended;
}

std::ostream &operator<<(std::ostream &out, Event event) {
  const char *names[] = {"stopped", "continued", "ended", "lost"};
  return out << names[static_cast<int>(event)];
}

bool read_job_settings(const Job &job, termios &settings) {
  return tcgetattr(job.pty.master, &settings) == 0;
}

Job::~Job() {
  if (program > 0 && !ended) kill(program, SIGKILL);
  if (hold >= 0) close(hold);
  if (pty.pid > 0) wait_exit(pty.pid);
  if (reports >= 0) close(reports);
  if (pty.master >= 0) close(pty.master);
}
