// PLACEHOLDER until this step is built.
#include "world/rooms.h"

void load_room_tiles() {}
