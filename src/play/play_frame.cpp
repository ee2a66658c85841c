// PLACEHOLDER until this step is built.
#include "play/play_frame.h"

void play_frame() {}
