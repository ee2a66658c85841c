// The game's entry point: the main loop over the SDL platform.
#include "shell/main_loop.h"

int main() { return run_game(); }
