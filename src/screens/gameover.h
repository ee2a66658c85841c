// The game-over menu: continue from the checkpoint, or give up.
#pragma once

void gameover_input();
void gameover_draw();
