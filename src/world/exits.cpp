// PLACEHOLDER until this step is built.
#include "world/exits.h"

void check_exits() {}
void restore_checkpoint() {}
