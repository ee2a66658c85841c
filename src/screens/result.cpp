// The goal table (base score and title of each goal), the final score with its penalties
// for continues and time, the score bands, and the result screen with its menu.
#include "screens/result.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/platform.h"
#include "screens/menu.h"
#include "state/game_state.h"

namespace {

constexpr int FRAMES_PER_SECOND = 60;  // play frames in one second of the clear time
constexpr int POINTS_PER_SECOND = 50;  // lost for each whole second of play
constexpr int SECONDS_PER_CONTINUE = 10;  // a continue costs as much as ten seconds: 500

struct Goal {
    int score;
    const char* title;
};

// By goal_id, the id the goal block's contact chooses.
constexpr Goal GOALS[] = {
    // TRANSLATORS: a goal's rank, then its title.
    {100, N_("F   チュートリアルで満足できる人")},  // 0
    {6000, N_("E   ピザ")},  // 1
    {5000, N_("E   飛べるにわとり")},  // 2
    {10000, N_("D   非常口")},  // 3
    {8000, N_("D   逃げ足が速い")},  // 4
    {20000, N_("C   泥船も乗りこなす")},  // 5
    {12000, N_("C   詰みマン")},  // 6
    {35000, N_("B   危険な登山家")},  // 7
    {25000, N_("C　 俺たちの戦いはこれからだ！")},  // 8
    {30000, N_("B   反転酔い")},  // 9
    {45000, N_("A   ホールインワン")},  // 10
    {40000, N_("A   空に落ちる")},  // 11
    {60000, N_("A   箱入りゴール")},  // 12
    {65000, N_("A   ムーンウォーカー")},  // 13
    {55000, N_("A   朝三暮四")},  // 14
    {70000, N_("A   最後だけ堅実")},  // 15
    {80000, N_("S   スナイパー")},  // 16
    {90000, N_("S   スーパームーン")},  // 17
    {100000, N_("SS   唯一神")},  // 18
    {200000, N_("SSS   シューティングスター")},  // 19
};
static_assert(std::size(GOALS) == 20, "one row per goal id 0-19");

// From the lowest score up. Exactly 0 has a band of its own inside the "E" range, which
// therefore takes two rows.
constexpr ScoreBand SCORE_BANDS[] = {
    // TRANSLATORS: a score band's rank, then what it calls the player.
    {INT32_MIN, -50001, N_("Z　　　　ナギさんと顔なじみ")},
    {-50000, -1001, N_("F        大赤字")},
    {-1000, -1, N_("E        プラスの兆し")},
    {0, 0, N_("Special    感情を捨てた嶺上マシーン")},
    {1, 999, N_("E        プラスの兆し")},
    {1000, 4999, N_("D        可もなく不可もなく")},
    {5000, 9999, N_("C        微妙者")},
    {10000, 29999, N_("B        中堅者")},
    {30000, 49999, N_("A        上級者")},
    {50000, 69999, N_("S        一流冒険家")},
    {70000, 99999, N_("SS        神の手")},
    {100000, INT32_MAX, N_("SSS        世界一位")},
};

// Every total score falls in exactly one band: the rows run from the lowest int to the
// highest, each starting one above where the last ended.
constexpr bool bands_cover_every_score() {
    if (SCORE_BANDS[0].lowest != INT32_MIN) return false;
    if (std::end(SCORE_BANDS)[-1].highest != INT32_MAX) return false;
    for (std::size_t i = 0; i < std::size(SCORE_BANDS); ++i) {
        if (SCORE_BANDS[i].lowest > SCORE_BANDS[i].highest) return false;
        if (i > 0 && SCORE_BANDS[i].lowest != SCORE_BANDS[i - 1].highest + 1) return false;
    }
    return true;
}
static_assert(bands_cover_every_score(), "score bands must tile the whole int range");

int saturate(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// The continue line's penalty, 500 per continue; it only leaves the int range after more
// than four million continues, and then shows the largest int.
int continue_penalty(int continues) {
    return saturate(std::int64_t{continues} * SECONDS_PER_CONTINUE * POINTS_PER_SECOND);
}

}  // namespace

void update_goal_score() {
    if (game.goal_id >= 0 && game.goal_id < static_cast<int>(std::size(GOALS))) {
        game.goal_score = GOALS[game.goal_id].score;
    }
}

// goal_score - (play_frames / 60 + continues * 10) * 50. Worked in 64 bits, where no
// int input can overflow, so the exact score is kept whenever it fits an int, even where
// the 32-bit penalty alone would not; beyond that the score stops at the int limits.
int final_score(int goal_score, int play_frames, int continues) {
    const std::int64_t penalty =
        (std::int64_t{play_frames} / FRAMES_PER_SECOND +
         std::int64_t{continues} * SECONDS_PER_CONTINUE) *
        POINTS_PER_SECOND;
    return saturate(std::int64_t{goal_score} - penalty);
}

const char* goal_title(int goal_id) {
    if (goal_id < 0 || goal_id >= static_cast<int>(std::size(GOALS))) return nullptr;
    return GOALS[goal_id].title;
}

std::span<const ScoreBand> score_bands() { return SCORE_BANDS; }

const char* score_band(int total_score) {
    for (const ScoreBand& band : SCORE_BANDS) {
        if (total_score >= band.lowest && total_score <= band.highest) return band.text;
    }
    return SCORE_BANDS[0].text;  // unreachable: the bands cover every int
}

void result_input() {
    step_menu_cursor(game.result_cursor);
    if (!enter_pressed()) return;
    if (game.result_cursor == 0) {
        menu_reset();
    } else {
        // Stops the platform now: this pass's drawing meets a stopped platform and its
        // present fails, which ends the main loop.
        platform_end();
    }
}

void result_draw() {
    const Color white = make_color(255, 255, 255);
    const int seconds = game.play_frames / FRAMES_PER_SECOND;
    draw_text_fmt(280, 40, white, "RESULT");
    // TRANSLATORS: the numbers of these four lines stand in columns. A Japanese character
    // is as wide as two Latin ones: keep each line's numbers where the Japanese has them.
    draw_text_fmt(160, 120, white, "クリアランク　          %d", game.goal_score);
    draw_text_fmt(160, 200, white, "コンティニュー  %d回   -%d", game.continues,
                  continue_penalty(game.continues));
    // |seconds| is at most INT32_MAX / 60, so its penalty always fits an int.
    draw_text_fmt(160, 240, white, "クリアタイム　  %d秒    %d", seconds, -(seconds * POINTS_PER_SECOND));
    draw_text_fmt(160, 280, white, "総合スコア　　  　      %d", game.total_score);
    draw_text_fmt(160, 320, white, "評価");
    draw_text(280, 360, "メニューに戻る", white, 0);
    draw_text(280, 400, "ゲーム終了", white, 0);
    if (const char* title = goal_title(game.goal_id)) draw_text(240, 160, title, white, 0);
    draw_text(320, 320, score_band(game.total_score), white, 0);
    draw_menu_mark(game.result_cursor == 0 ? 360 : 400);
}
