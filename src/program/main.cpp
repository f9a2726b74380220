/*
 * Answers the command line first; the console is opened for the dialogue only when read_options
 * gives -1, and closed before the status is returned.
 */
#include "console.h"
#include "evaluation.h"
#include "options.h"

int main(int argc, char **argv) {
  Encoding encoding = Encoding::cp850;
  if (argc > 1) {
    int status = read_options(argc, argv, encoding);
    if (status >= 0) return end_answered(status);
  }
  console_start(encoding);
  int status = run();
  console_end();
  return status;
}
