/* Runs a program and writes its peak resident memory, in KiB, to a file.
 *
 *   peak REPORT PROGRAM [ARG...]
 *
 * The peak that wait4 reports for a child includes the memory of the process
 * it was forked from, up to its exec; forked from this small static program,
 * that is next to nothing, so the figure is the program's own. The exit
 * status is the program's, or 128 + the signal that ended it. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) return 125;
  pid_t pid = fork();
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return 126;
  FILE *report = fopen(argv[1], "w");
  if (report == NULL || fprintf(report, "%ld\n", usage.ru_maxrss) < 0 ||
      fclose(report) != 0)
    return 126;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
