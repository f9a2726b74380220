/*
 * Runs the entry, then the report, which reads media[0] and so needs a player.
 */
#include "evaluation.h"

int run() {
  if (!enter_players()) return 1;
  report();
  return 0;
}
