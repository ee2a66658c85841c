// The exits between rooms, the checkpoint each exit writes, and its restore on continue.
#pragma once

// Takes every exit whose edge the player has crossed, in table order, once per frame.
void check_exits();
// Puts the player back as the checkpoint records (the continue of the game-over menu).
void restore_checkpoint();
