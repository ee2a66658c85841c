// Writes the numbers the page shares with the game as a module of the page's
// (page-numbers.js), so that the page lays out the picture and counts the goals from the
// game's own values rather than copies of them. scripts/web runs it under node.
#include <cstdio>

#include "platform/platform.h"
#include "records/records.h"

int main() {
    std::printf(
        "// Written by the build from the game's own numbers; edit those instead.\n"
        "export const SCREEN_WIDTH = %d;\n"
        "export const SCREEN_HEIGHT = %d;\n"
        "export const GOAL_COUNT = %d;\n",
        SCREEN_WIDTH, SCREEN_HEIGHT, GOAL_COUNT);
    return 0;
}
