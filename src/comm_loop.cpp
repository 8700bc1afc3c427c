// The game loop.
#include "comm.h"

int pulse_counter;
uint32_t pass_counter;

void Game_loop() {}
void game_loop_pass() {}
