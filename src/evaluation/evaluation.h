// The player evaluation: the dialogue that takes in players, their scores
// and the report of the best. Everything goes through the console.
#pragma once

#include "roster.h"

// Does one whole run on the open console; returns the exit status: 0 after
// the report, 1 when the input ended before any player was complete.
int run();

// Greets the operator and takes in players until the operator stops, the
// roster is full or the input ends; each player is scored once complete.
// False if no player is complete.
bool enter_players();

// The score of a player whose data are complete.
float score(const joga &p);

// Finds the best score and reports every player who has it.
void report();
