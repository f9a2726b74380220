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

void send(int fd, ShellReport r) {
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

// Reads the shell's next report into `r`, keeping what the terminal shows
// meanwhile, within `wait`; Turn::report once it is read, else what ended
// the wait.
Turn read_report(Job &job, Wait &wait, ShellReport &r) {
  Turn turn;
  while ((turn = read_some(job.pty, wait, job.reports)) == Turn::shown) {
  }
  if (turn == Turn::report && read(job.reports, &r, sizeof r) != sizeof r)
    return Turn::ended; // the shell has gone
  return turn;
}

// What a report says happened to the program, in words.
std::string told(const ShellReport &r) {
  switch (r.kind) {
  case 'S':
    return "its stop by signal " + std::to_string(r.value);
  case 'C':
    return "its continue";
  case 'E':
    return "its end with status " + std::to_string(r.value);
  default:
    return std::string("a report '") + r.kind + "'";
  }
}

// Why a wait for the shell's report, or for text from a job, that ended in
// `turn` came to nothing. The terminal closes only once the shell has gone.
std::string why_not(Turn turn, const Job &job, const Wait &wait) {
  return turn == Turn::ended ? "the shell and its terminal have gone"
                             : why_nothing_came(turn, job.pty, wait);
}

const char *awaited(Event event) {
  const char *names[] = {"the program's stop", "the program's continue",
                         "the program's end"};
  return names[static_cast<int>(event)];
}

// Takes in the end that `r` reports: once the end mark has come behind all
// that the program wrote, it is taken out of what was seen.
testing::AssertionResult take_end(Job &job, const ShellReport &r, int *status) {
  job.ended = true;
  if (status != nullptr) *status = r.value;
  testing::AssertionResult marked = read_until(job.pty, end_mark);
  if (!marked)
    return testing::AssertionFailure()
           << "the shell reported the program's end, but its mark did not "
              "follow: "
           << marked.message();
  job.pty.seen.erase(job.pty.seen.rfind(end_mark), end_mark.size());
  return testing::AssertionSuccess();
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
  ShellReport started{};
  Wait wait(-1);
  if (write(job.hold, "g", 1) != 1 ||
      read_report(job, wait, started) != Turn::report)
    return false;
  job.program = started.value;
  return started.kind == 'P';
}

testing::AssertionResult read_until(Job &job, const std::string &text,
                                    std::size_t from) {
  Wait wait(job.program);
  while (job.pty.seen.find(text, from) == std::string::npos) {
    Turn turn = read_some(job.pty, wait, job.reports);
    if (turn == Turn::shown) continue;
    std::string why;
    ShellReport r{};
    if (turn == Turn::report) {
      if (read(job.reports, &r, sizeof r) != sizeof r) {
        why = why_not(Turn::ended, job, wait);
      } else {
        if (r.kind == 'C') {
          job.unread.push_back(r);
          continue;
        }
        if (r.kind == 'E') {
          testing::AssertionResult taken = take_end(job, r, nullptr);
          if (!taken) return taken;
        }
        job.unread.push_back(r);
        why = "the shell reported " + told(r);
      }
    } else {
      why = why_not(turn, job, wait);
    }
    return not_shown(job.pty,
                     escaped(text) + " (after byte " + std::to_string(from) +
                         " of what the terminal showed)",
                     why);
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult next_event(Job &job, Event expected, int *status) {
  ShellReport r{};
  Wait wait(job.program);
  if (!job.unread.empty()) {
    r = job.unread.front();
    job.unread.pop_front();
  } else if (Turn turn = read_report(job, wait, r); turn != Turn::report) {
    return not_shown(job.pty, awaited(expected), why_not(turn, job, wait));
  }
  if (r.kind == 'E' && !job.ended) {
    testing::AssertionResult taken = take_end(job, r, status);
    if (!taken) return taken;
  } else if (r.kind == 'E' && status != nullptr) {
    *status = r.value;
  }
  const char kinds[] = {'S', 'C', 'E'};
  if (r.kind != kinds[static_cast<int>(expected)])
    return not_shown(job.pty, awaited(expected),
                     "the shell reported " + told(r));
  return testing::AssertionSuccess();
}

std::ostream &operator<<(std::ostream &out, Event event) {
  const char *names[] = {"stopped", "continued", "ended"};
  return out << names[static_cast<int>(event)];
}

bool read_job_settings(const Job &job, termios &settings) {
  return tcgetattr(job.pty.master, &settings) == 0;
}

Job::~Job() {
  if (program > 0 && !ended) kill(program, SIGKILL);
  if (hold >= 0) close(hold);
  if (pty.pid > 0) wait_exit(pty.pid);
  pty.pid = -1; // the shell, waited for
  if (reports >= 0) close(reports);
}
