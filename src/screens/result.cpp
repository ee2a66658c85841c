// PLACEHOLDER until this step is built.
#include "screens/result.h"

void update_goal_score() {}
int final_score(int, int, int) { return 0; }
const char* goal_title(int) { return nullptr; }
const char* score_band(int) { return ""; }
void result_input() {}
void result_draw() {}
