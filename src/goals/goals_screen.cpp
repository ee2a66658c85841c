// The goals screen's keys and picture. It keeps hold counters of its own, so the game's
// key counters stay exactly as the paused game left them.
#include "goals/goals_screen.h"

#include <cstring>

#include "platform/platform.h"
#include "screens/result.h"

namespace {

// The keys the screen reads, in the order of GoalsScreen::held. The pad's buttons arrive as
// keys: A as Z, B as X, X as G, Y as Tab, Start as Enter, Back as Esc (and the page's touch
// buttons as the keys they send: Self-destruct as G).
enum : int { Up, Down, Left, Right, Watch, Close, Toggle, Copy, Board };
constexpr int KEYS[][3] = {
    {KEY_UP, KEY_NUMPAD8, 0},   {KEY_DOWN, KEY_NUMPAD2, 0}, {KEY_LEFT, KEY_NUMPAD4, 0},
    {KEY_RIGHT, KEY_NUMPAD6, 0}, {KEY_ENTER, KEY_Z, 0},      {KEY_ESC, KEY_X, 0},
    {KEY_TAB, 0, 0},            {KEY_C, 0, 0},              {KEY_B, KEY_G, 0},
};
static_assert(std::size(KEYS) == std::size(GoalsScreen{}.held));

// Where the screen draws: a panel over the picture, a row per goal.
constexpr int PANEL_LEFT = 8, PANEL_TOP = 8, PANEL_RIGHT = 632, PANEL_BOTTOM = 472;
constexpr int BORDER = 2;
constexpr int HEADER_Y = 20;
constexpr int COLUMNS_Y = 46;
constexpr int FIRST_ROW_Y = 68;
constexpr int ROW_STEP = 18;
constexpr int HINT_Y = 440;
// With a board named, its line under the keys' line, both a little higher.
constexpr int HINT_Y_WITH_BOARD = 430;
constexpr int BOARD_HINT_Y = 450;
constexpr int MARK_X = 16;
constexpr int TITLE_X = 36;
constexpr int SCORE_X = 368;
constexpr int TIME_X = 468;
constexpr int DATE_X = 540;
constexpr int TEXT_FONT_SIZE = 16;
constexpr int RESULT_HINT_X = 8;
constexpr int RESULT_HINT_Y = 448;

// The pad's D-pad and stick choose as the arrows do (the pad bits of the keys' places).
constexpr int PAD_BITS[] = {PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, 0, 0, 0, 0, 0};
static_assert(std::size(PAD_BITS) == std::size(KEYS));

bool down(int key) {
    for (int code : KEYS[key]) {
        if (code != 0 && is_key_down(code) != 0) return true;
    }
    return (read_pad(PAD_KEYBOARD_AND_PAD1) & PAD_BITS[key]) != 0;
}

bool pressed(const GoalsScreen& screen, int key) { return screen.held[key] == 1; }

// The rank at the head of a score band's text ("A", "SSS", "Special"): the same in every
// language.
void draw_rank(int x, int y, const char* band, Color color) {
    char rank[16] = {};
    std::size_t n = 0;
    while (band[n] != '\0' && band[n] != ' ' && static_cast<unsigned char>(band[n]) < 0x80 && n + 1 < sizeof rank) {
        rank[n] = band[n];
        ++n;
    }
    // TRANSLATORS: a rank or a date, the same in every language.
    draw_text_fmt(x, y, color, "%s", rank);
}

}  // namespace

void goals_screen_open(GoalsScreen& screen) {
    // A key already down (Tab, which opened the screen) counts as held, not as pressed.
    for (std::size_t k = 0; k < std::size(KEYS); ++k) screen.held[k] = down(static_cast<int>(k)) ? 2 : 0;
}

void goals_hint_draw() {
    set_font_size(TEXT_FONT_SIZE);
    draw_text(RESULT_HINT_X, RESULT_HINT_Y, "Tab：ゴール一覧", make_color(160, 160, 160), 0);
}

const KeptRun* goals_screen_run(const GoalsScreen& screen, const Records& records) {
    const GoalRecord record = records.goal(screen.cursor);
    return screen.fastest ? record.fastest : record.best;
}

GoalsAction goals_screen_input(GoalsScreen& screen, const Records& records) {
    if (screen.copied > 0) --screen.copied;
    if (screen.opened > 0) --screen.opened;
    for (std::size_t k = 0; k < std::size(KEYS); ++k) {
        int& held = screen.held[k];
        held = down(static_cast<int>(k)) ? (held < 2 ? held + 1 : 2) : 0;
    }
    if (pressed(screen, Close) || pressed(screen, Toggle)) return GoalsAction::Close;
    if (pressed(screen, Down)) screen.cursor = (screen.cursor + 1) % GOAL_COUNT;
    if (pressed(screen, Up)) screen.cursor = (screen.cursor + GOAL_COUNT - 1) % GOAL_COUNT;
    if (pressed(screen, Left)) screen.fastest = false;
    if (pressed(screen, Right)) screen.fastest = true;
    if (goals_screen_run(screen, records) == nullptr) return GoalsAction::Stay;
    if (pressed(screen, Watch)) return GoalsAction::Watch;
    if (pressed(screen, Copy)) return GoalsAction::Copy;
    if (screen.board && pressed(screen, Board)) return GoalsAction::Board;
    return GoalsAction::Stay;
}

void goals_screen_draw(const GoalsScreen& screen, const Records& records) {
    const Color white = make_color(255, 255, 255);
    const Color grey = make_color(128, 128, 128);
    const Color black = make_color(0, 0, 0);
    fill_box(PANEL_LEFT, PANEL_TOP, PANEL_RIGHT, PANEL_BOTTOM, white, 1);
    fill_box(PANEL_LEFT + BORDER, PANEL_TOP + BORDER, PANEL_RIGHT - BORDER, PANEL_BOTTOM - BORDER, black, 1);
    set_font_size(TEXT_FONT_SIZE);

    draw_text(TITLE_X, HEADER_Y, "ゴール一覧", white, 0);
    draw_text_fmt(DATE_X - 64, HEADER_Y, white, "発見　%d / 20", records.found());
    draw_text(SCORE_X, COLUMNS_Y, "ベスト", screen.fastest ? grey : white, 0);
    draw_text(TIME_X, COLUMNS_Y, "最速", screen.fastest ? white : grey, 0);
    draw_text(DATE_X, COLUMNS_Y, "発見日", grey, 0);

    for (int id = 0; id < GOAL_COUNT; ++id) {
        const int y = FIRST_ROW_Y + id * ROW_STEP;
        const GoalRecord record = records.goal(id);
        if (record.best == nullptr) {
            draw_text(TITLE_X, y, "？？？", grey, 0);
        } else {
            draw_text(TITLE_X, y, goal_title(id), white, 0);
            const int score = record.best->figures.total_score;
            // TRANSLATORS: a total score.
            draw_text_fmt(SCORE_X, y, white, "%d", score);
            draw_rank(SCORE_X + 64, y, score_band(score), white);
            // TRANSLATORS: the fastest clear time, in seconds.
            draw_text_fmt(TIME_X, y, white, "%d秒", record.fastest->figures.play_frames / 60);
            // TRANSLATORS: a rank or a date, the same in every language.
            draw_text_fmt(DATE_X, y, white, "%s", record.first_found.c_str());
        }
        if (id == screen.cursor) draw_text(MARK_X, y, "■", white, 0);
    }
    const int hint_y = screen.board ? HINT_Y_WITH_BOARD : HINT_Y;
    if (screen.copied > 0) {
        draw_text(TITLE_X, hint_y, "コードをコピーしました", white, 0);
    } else {
        draw_text(TITLE_X, hint_y, "Enter：見る　←→：ベスト／最速　C：コードをコピー　Esc：閉じる", grey, 0);
    }
    if (!screen.board) return;
    if (screen.opened > 0 && screen.open_failed) {
        // TRANSLATORS: where the game names a board (ランキング): the browser could not be
        // asked for the board's page of the run.
        draw_text(TITLE_X, BOARD_HINT_Y, "ブラウザを開けませんでした", white, 0);
    } else if (screen.opened > 0) {
        // TRANSLATORS: the browser was asked for the board's page of the run.
        draw_text(TITLE_X, BOARD_HINT_Y, "ブラウザでランキングを開きました", white, 0);
    } else {
        // TRANSLATORS: the key that opens the board's page of the run in the browser.
        draw_text(TITLE_X, BOARD_HINT_Y, "B：ブラウザでランキングを開く", grey, 0);
    }
}
