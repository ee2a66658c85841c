// PLACEHOLDER until this step is built.
#include "world/signs.h"

void draw_signs() {}
