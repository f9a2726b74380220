// The run's data: every player entered, every score, and the indices and the
// answer that the entry and the report share. A run's whole state is here,
// in fixed storage for the run's life, and nothing is ever allocated: so it
// is global, set by the entry as it goes and read by the report after it.
#pragma once

#include <cstdint>

// One player, as entered.
struct joga {
  float idade;   // age, years
  float golos;   // goals in the last championship
  float peso;    // weight, kilograms
  float altura;  // height, centimetres
  float pres;    // games played in the last championship
  float pen;     // penalties, minutes
  float factor;  // confederation factor, applied to the whole score
  char nome[40]; // one word of code page 850 text and its zero byte
};

// How many players a run takes at most.
constexpr std::int16_t maximo = 24;

extern joga pessoa[maximo]; // the players, in the order they were entered
extern float media[maximo]; // media[k] is the score of pessoa[k]
extern float maior;         // the best score

extern std::int16_t x;    // index of the player being entered, then the last
extern std::int16_t j;    // x + 1: the ordinal in the name prompt
extern std::int16_t cont; // the continue answer: entry goes on while 0
extern std::int16_t i;    // index of the best-score search and the report
