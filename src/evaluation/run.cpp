#include "evaluation.h"

int run() {
  return enter_players() ? 0 : 1;
}
