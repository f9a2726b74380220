/*
 * Gives the run's shared globals their one definition, all zero at start.
 */
#include "roster.h"

joga pessoa[maximo];
float media[maximo];
float maior;
std::int16_t x, j, cont, i;
