// Goals and their base scores, the final score, the score bands and the result screen.
#pragma once

#include <span>

// Sets goal_score from goal_id; an id outside the goal table leaves it unchanged.
void update_goal_score();
// The final score from goal_score, play_frames and continues (the play frame's last step).
int final_score(int goal_score, int play_frames, int continues);
// The goal title of an id, or nullptr outside 0-19.
const char* goal_title(int goal_id);
// The score band text that holds a total score.
const char* score_band(int total_score);

// A score band: the total scores from `lowest` to `highest` and the rating it gives them.
struct ScoreBand {
    int lowest;
    int highest;
    const char* text;
};
// Every band, from the lowest score up, tiling the whole int range (the page's board rates
// the scores it lists by this table).
std::span<const ScoreBand> score_bands();

void result_input();
void result_draw();
