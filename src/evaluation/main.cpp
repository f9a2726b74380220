/*
 * Runs one evaluation between console_start and console_end, keeping its status so that
 * console_end still runs before the exit.
 */
#include "console.h"
#include "evaluation.h"

int main() {
  console_start();
  int status = run();
  console_end();
  return status;
}
