// PLACEHOLDER until this step is built.
#include "screens/gameover.h"

void gameover_input() {}
void gameover_draw() {}
