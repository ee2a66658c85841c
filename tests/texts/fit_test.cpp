// Every translated text is drawn where its Japanese original is: the same place, size and
// colour, inside the picture, and over nothing the Japanese leaves clear (the room's
// blocks, the other texts), measured with the game's own font. Checked over a table of
// every screen and every room's signs, which together draw every entry of the catalogues,
// and over every pass of every recorded route.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../scratch_dir.h"
#include "files/record_files.h"
#include "goals/goals_screen.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "play/tiles.h"
#include "replay/replay_run.h"
#include "sdl/sdl_draw.h"
#include "sdl/sdl_draw_shot.h"
#include "session/script.h"
#include "shell/main_loop.h"
#include "state/game_state.h"
#include "texts/texts.h"
#include "world/rooms.h"
#include "world/signs.h"

namespace {

const char* const TRANSLATED = "en";
constexpr int CELL = 32;

struct Rect {
    int x1, y1, x2, y2;
};

bool overlap(const Rect& a, const Rect& b) { return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2; }

// A block of the room: what a sign must not cover. The player and the moving hazards are
// drawn as boxes of other sizes, and a text may well pass over them.
bool is_block(const DrawCall& c) {
    return c.kind == DrawCall::Box && c.x1 % CELL == 0 && c.y1 % CELL == 0 && c.x2 - c.x1 == CELL && c.y2 - c.y1 == CELL;
}

// The pixels each text colours, as the window's drawing code draws them.
class Measure {
public:
    Measure() { opened_ = canvas_.open(error_); }
    bool opened() const { return opened_; }
    const std::string& error() const { return error_; }

    // The rectangle a box fills, or the one around a text's ink.
    Rect box(const DrawCall& c) {
        if (c.kind == DrawCall::Box) return {c.x1, c.y1, c.x2, c.y2};
        const Ink& ink = ink_of(c);
        return {c.x1 + ink.left, c.y1 + ink.top, c.x1 + ink.right, c.y1 + ink.bottom};
    }
    // Whether the text `c` colours a pixel inside `r`.
    bool inks(const DrawCall& c, const Rect& r) {
        const Ink& ink = ink_of(c);
        for (int y = std::max(r.y1, c.y1 + ink.top); y < std::min(r.y2, c.y1 + ink.bottom); ++y) {
            for (int x = std::max(r.x1, c.x1 + ink.left); x < std::min(r.x2, c.x1 + ink.right); ++x) {
                if (ink.pixels[static_cast<std::size_t>((y - c.y1) * ink.width + (x - c.x1))] != 0) return true;
            }
        }
        return false;
    }

private:
    struct Ink {
        int width = 0, height = 0;
        std::vector<unsigned char> pixels;
        int left = 0, top = 0, right = 0, bottom = 0;  // around the inked pixels; empty without ink
    };

    const Ink& ink_of(const DrawCall& c) {
        auto [it, added] = inks_.try_emplace({c.text, c.size});
        Ink& ink = it->second;
        if (!added) return ink;
        if (!canvas_.text_ink(c.text.c_str(), c.size, ink.width, ink.height, ink.pixels)) {
            ADD_FAILURE() << "cannot measure \"" << c.text << "\"";
        }
        ink.left = ink.width;
        ink.top = ink.height;
        for (int y = 0; y < ink.height; ++y) {
            for (int x = 0; x < ink.width; ++x) {
                if (ink.pixels[static_cast<std::size_t>(y * ink.width + x)] == 0) continue;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
        if (ink.right <= ink.left) ink.left = ink.top = ink.right = ink.bottom = 0;
        return ink;
    }

    Canvas canvas_;
    bool opened_ = false;
    std::string error_;
    std::map<std::pair<std::string, int>, Ink> inks_;
};

std::string describe(const DrawCall& c) {
    std::ostringstream s;
    if (c.kind == DrawCall::Text) {
        s << '"' << c.text << "\" at " << c.x1 << ',' << c.y1;
    } else {
        s << "the block at " << c.x1 << ',' << c.y1;
    }
    return s.str();
}

// What is wrong with the translated frame `en` beside the Japanese frame `ja` of the same
// pass: one line per fault, none when it fits. `over_room` says the texts are a screen
// drawn over the room in the pass that leaves play: they cover the room in any language.
std::vector<std::string> misfits(const std::vector<DrawCall>& ja, const std::vector<DrawCall>& en, Measure& measure,
                                 bool over_room = false) {
    std::vector<std::string> faults;
    if (ja.size() != en.size()) {
        faults.push_back("the frames draw " + std::to_string(ja.size()) + " and " + std::to_string(en.size()) + " calls");
        return faults;
    }
    for (std::size_t i = 0; i < en.size(); ++i) {
        DrawCall same_text = en[i];
        same_text.text = ja[i].text;
        if (!(same_text == ja[i])) faults.push_back(describe(en[i]) + " is not drawn as " + describe(ja[i]) + " is");
    }
    if (!faults.empty()) return faults;
    for (std::size_t i = 0; i < en.size(); ++i) {
        if (en[i].kind != DrawCall::Text) continue;
        const Rect text_en = measure.box(en[i]);
        const Rect text_ja = measure.box(ja[i]);
        if (text_en.x2 > std::max(SCREEN_WIDTH, text_ja.x2) || text_en.y2 > std::max(SCREEN_HEIGHT, text_ja.y2)) {
            faults.push_back(describe(en[i]) + " runs out of the picture");
        }
        for (std::size_t j = 0; j < en.size(); ++j) {
            if (j == i || (en[j].kind != DrawCall::Text && (over_room || !is_block(en[j])))) continue;
            // Over a block, the text's own pixels count; beside another text, the two
            // texts' extents.
            const bool covers_en = en[j].kind == DrawCall::Text ? overlap(text_en, measure.box(en[j]))
                                                                : measure.inks(en[i], measure.box(en[j]));
            const bool covers_ja = ja[j].kind == DrawCall::Text ? overlap(text_ja, measure.box(ja[j]))
                                                                : measure.inks(ja[i], measure.box(ja[j]));
            if (covers_en && !covers_ja) {
                faults.push_back(describe(en[i]) + " covers " + describe(en[j]) + ", which \"" + ja[i].text +
                                 "\" leaves clear");
            }
        }
    }
    return faults;
}

class FitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!measure().opened()) GTEST_FAIL() << "the game's font: " << measure().error();
    }
    void TearDown() override {
        log_text_lookups(nullptr);
        set_text_language(GAME_LANGUAGE);
        headless_reset();
    }
    static Measure& measure() {
        static Measure m;
        return m;
    }
};

// --- every screen and every room's signs ------------------------------------------

struct Screen {
    std::string name;
    GameState state;
    bool whole_pass;  // a pass of the main loop; otherwise the room and its signs alone
    void (*beside)() = nullptr;  // a screen beside the game's: drawn after the pass, or alone
};

// The goals screen with every goal found, each with long figures: the records it shows.
RunFigures long_figures(const Script& run) {
    RunFigures figures;
    figures.goal_id = static_cast<int>(run.passes() % GOAL_COUNT);
    figures.total_score = -1000000 - figures.goal_id;
    figures.play_frames = 2000000000;
    figures.passes = run.passes();
    return figures;
}

const Records& twenty_goals() {
    static ScratchDir dir;
    static Records records([](const Script& run, RunFigures& figures) {
        figures = long_figures(run);
        return true;
    });
    static bool kept = false;
    if (!kept) {
        kept = true;
        std::string error;
        EXPECT_TRUE(record_files_open(dir.path(""), error)) << error;
        for (std::uint32_t goal = 0; goal < GOAL_COUNT; ++goal) {
            Script run;
            run.lines.push_back(ScriptLine{goal + GOAL_COUNT, 0});
            EXPECT_TRUE(records.keep(run, long_figures(run), "2026-12-17"));
        }
    }
    return records;
}

std::vector<Screen> every_screen() {
    std::vector<Screen> screens;
    GameState s = initial_game_state();
    screens.push_back({"title", s, true});
    s.scene = Controls;
    screens.push_back({"controls", s, true});
    s.scene = GameOver;
    s.continues = 1000000;
    screens.push_back({"game over", s, true});
    // Every goal's title, beside one total score of each band in turn, with long numbers.
    const int band_scores[] = {-60000, -2000, -5, 0, 5, 2000, 7000, 20000, 40000, 60000, 80000, 150000};
    for (int goal = 0; goal < 20; ++goal) {
        s = initial_game_state();
        s.scene = Result;
        s.goal_id = goal;
        s.goal_score = 200000;
        s.continues = goal % 2 == 0 ? 0 : 1000000;
        s.play_frames = goal % 3 == 0 ? 59 : 1000000000;
        s.total_score = band_scores[goal % std::size(band_scores)];
        screens.push_back({"result of goal " + std::to_string(goal), s, true});
    }
    // The goals screen (which covers the picture under it): no goal found, every goal found,
    // the note of a copied code, with a board named; and its key under the result of the
    // player's own run.
    s = initial_game_state();
    screens.push_back({"goals screen, nothing found", s, false, [] {
                           static const Records none([](const Script&, RunFigures&) { return false; });
                           goals_screen_draw(GoalsScreen{}, none);
                       }});
    screens.push_back({"goals screen", s, false, [] { goals_screen_draw(GoalsScreen{}, twenty_goals()); }});
    screens.push_back({"goals screen, a code copied", s, false, [] {
                           GoalsScreen screen;
                           screen.fastest = true;
                           screen.copied = COPIED_NOTE_PASSES;
                           goals_screen_draw(screen, twenty_goals());
                       }});
    // With a board named: its key's line under the others, and what came of opening its page.
    screens.push_back({"goals screen with a board", s, false, [] {
                           GoalsScreen screen;
                           screen.board = true;
                           goals_screen_draw(screen, twenty_goals());
                       }});
    screens.push_back({"goals screen with a board, a code copied and the page opened", s, false, [] {
                           GoalsScreen screen;
                           screen.board = true;
                           screen.copied = COPIED_NOTE_PASSES;
                           screen.opened = COPIED_NOTE_PASSES;
                           goals_screen_draw(screen, twenty_goals());
                       }});
    screens.push_back({"goals screen with a board whose page could not be opened", s, false, [] {
                           GoalsScreen screen;
                           screen.board = true;
                           screen.opened = COPIED_NOTE_PASSES;
                           screen.open_failed = true;
                           goals_screen_draw(screen, twenty_goals());
                       }});
    s.scene = Result;
    screens.push_back({"result of the player's own run", s, true, goals_hint_draw});
    // Play, with its clock, as a game starts.
    s = initial_game_state();
    s.scene = Play;
    screens.push_back({"play", s, true});
    for (int room = 0; room < 16; ++room) {
        for (int ability : {Vanilla, EasyMode, SixthSense}) {
            s = initial_game_state();
            s.scene = Play;
            s.room = room;
            s.ability = ability;
            screens.push_back({"room " + std::to_string(room) + " with ability " + std::to_string(ability), s, false});
        }
    }
    return screens;
}

std::vector<DrawCall> draw_screen(const Screen& screen, const char* language, std::vector<TextLookup>* log,
                                  PromptDevice device = PromptDevice::Keyboard) {
    headless_reset();
    EXPECT_TRUE(set_text_language(language));
    set_prompt_device(device);
    game = screen.state;
    platform_start();
    headless_record_draws(true);
    log_text_lookups(log);
    clear_frame();
    if (screen.whole_pass) run_pass();
    if (screen.beside != nullptr) {
        screen.beside();
    } else if (!screen.whole_pass) {
        load_room_tiles();
        draw_room();
        draw_signs();
    }
    log_text_lookups(nullptr);
    set_prompt_device(PromptDevice::Keyboard);
    std::vector<DrawCall> draws = headless_draws();
    headless_reset();
    return draws;
}

struct Prompts {
    const char* name;
    PromptDevice device;
};
constexpr Prompts EVERY_DEVICE[] = {
    {"keyboard", PromptDevice::Keyboard}, {"pad", PromptDevice::Pad}, {"touch", PromptDevice::Touch}};

// Each device's texts, in Japanese and translated, against the game's own (the Japanese that
// names the keyboard's keys).
TEST_F(FitTest, EveryScreenAndSignFitsAndTheCataloguesHoldExactlyTheDrawnTexts) {
    std::set<std::string> drawn;
    for (const Screen& screen : every_screen()) {
        SCOPED_TRACE(screen.name);
        const std::vector<DrawCall> ja = draw_screen(screen, GAME_LANGUAGE, nullptr);
        for (const Prompts& prompts : EVERY_DEVICE) {
            SCOPED_TRACE(std::string("with the ") + prompts.name + "'s texts");
            if (prompts.device != PromptDevice::Keyboard) {
                const std::vector<DrawCall> ja_device = draw_screen(screen, GAME_LANGUAGE, nullptr, prompts.device);
                EXPECT_EQ(misfits(ja, ja_device, measure()), std::vector<std::string>());
            }
            std::vector<TextLookup> lookups;
            const std::vector<DrawCall> en = draw_screen(screen, TRANSLATED, &lookups, prompts.device);
            EXPECT_EQ(misfits(ja, en, measure()), std::vector<std::string>());
            for (const TextLookup& l : lookups) {
                EXPECT_TRUE(l.found) << "the catalogue lacks \"" << l.key << "\"";
                drawn.insert(l.key);
            }
        }
    }
    const std::vector<std::string> keys = catalogue_keys(TRANSLATED);
    const std::set<std::string> listed(keys.begin(), keys.end());
    std::vector<std::string> unused;
    std::set_difference(listed.begin(), listed.end(), drawn.begin(), drawn.end(), std::back_inserter(unused));
    EXPECT_EQ(unused, std::vector<std::string>()) << "catalogue entries no screen draws";
    EXPECT_EQ(drawn.size(), listed.size());
}

// A fault the check must see: a text that would cover the room's wall, and one that
// would leave the picture.
TEST_F(FitTest, TheCheckSeesTextsOverBlocksAndOutOfThePicture) {
    const DrawCall wall{DrawCall::Box, 0, 32, 32, 64, 255, 255, 255, 0, ""};
    const DrawCall ja_text{DrawCall::Text, 40, 40, 0, 0, 255, 255, 255, 16, "ゲーム"};
    DrawCall over_wall = ja_text;
    over_wall.x1 = 20;
    DrawCall ja_moved = ja_text;
    ja_moved.x1 = 20;
    DrawCall en_text = ja_moved;
    en_text.text = "Play";
    EXPECT_TRUE(misfits({wall, ja_moved}, {wall, en_text}, measure()).empty()) << "the Japanese covers it too";
    DrawCall ja_right = ja_text;
    ja_right.x1 = 36;
    DrawCall en_long = ja_right;
    en_long.text = "Play the game";
    const DrawCall block{DrawCall::Box, 128, 32, 160, 64, 255, 255, 255, 0, ""};
    EXPECT_EQ(misfits({block, ja_right}, {block, en_long}, measure()).size(), 1u);
    DrawCall ja_edge = ja_text;
    ja_edge.x1 = 560;
    DrawCall en_edge = ja_edge;
    en_edge.text = "Play the whole game";
    EXPECT_EQ(misfits({ja_edge}, {en_edge}, measure()).size(), 1u);
    DrawCall en_elsewhere = en_text;
    en_elsewhere.y1 = 41;
    EXPECT_EQ(misfits({ja_moved}, {en_elsewhere}, measure()).size(), 1u);
}

// --- the game's own font draws as the full one ----------------------------------------

// The page and the Windows zip draw with a font cut down to the game's glyphs (GAME_FONT,
// made from GAME_FONT_SOURCE by the build): every screen and sign, in every language, and
// every character it keeps, must come out exactly as the full font draws them.
class GameFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(find_game_font(full_font_, error)) << error;
        full_font_.file = GAME_FONT_SOURCE;
        full_font_.index = 0;
        game_font_ = full_font_;
        game_font_.file = GAME_FONT;
        ASSERT_TRUE(full_.open(full_font_, error)) << error;
        ASSERT_TRUE(game_.open(game_font_, error)) << error;
    }
    void TearDown() override {
        set_text_language(GAME_LANGUAGE);
        headless_reset();
    }

    // The first pixel at which the two pictures differ, or "" when they are the same.
    static std::string first_difference(const SDL_Surface* a, const SDL_Surface* b) {
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            const auto* row_a = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
            const auto* row_b = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                if (row_a[x] != row_b[x]) return "the pixel at " + std::to_string(x) + ',' + std::to_string(y);
            }
        }
        return "";
    }

    GameFont full_font_, game_font_;
    Canvas full_, game_;
};

TEST_F(GameFontTest, EveryScreenAndSignInEveryLanguageIsDrawnAsWithTheFullFont) {
    std::set<int> sizes;
    for (const Screen& screen : every_screen()) {
        for (const char* language : {GAME_LANGUAGE, TRANSLATED}) {
            SCOPED_TRACE(screen.name + " in " + language);
            const std::vector<DrawCall> calls = draw_screen(screen, language, nullptr);
            for (const DrawCall& c : calls) {
                if (c.kind != DrawCall::Text || c.text.empty()) continue;
                sizes.insert(c.size);
                // Every text has ink of its own: a glyph the font lacked would still be drawn.
                int width = 0, height = 0;
                std::vector<unsigned char> ink;
                ASSERT_TRUE(game_.text_ink(c.text.c_str(), c.size, width, height, ink));
                EXPECT_TRUE(std::any_of(ink.begin(), ink.end(), [](unsigned char p) { return p != 0; }))
                    << "\"" << c.text << "\" draws nothing";
                EXPECT_TRUE(font_draws(game_font_, c.text)) << "the game's font lacks a glyph of \"" << c.text << '"';
            }
            paint_frame(full_, calls);
            paint_frame(game_, calls);
            EXPECT_EQ(first_difference(full_.picture(), game_.picture()), "");
        }
    }
    EXPECT_GE(sizes.size(), 1u);
}

TEST_F(GameFontTest, EveryCharacterItKeepsIsDrawnAsWithTheFullFont) {
    // Every character of the Basic Multilingual Plane the game's font keeps, alone and at
    // every size the game draws in (the keys' labels may be any of them).
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* face = TTF_OpenFont(GAME_FONT, 16);
    ASSERT_NE(face, nullptr);
    int kept = 0;
    for (Uint32 c = 0x20; c < 0x10000; ++c) {
        if (TTF_GlyphIsProvided32(face, c) == 0) continue;
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        char utf8[5] = {};
        if (c < 0x80) {
            utf8[0] = static_cast<char>(c);
        } else if (c < 0x800) {
            utf8[0] = static_cast<char>(0xC0 | c >> 6);
            utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8[0] = static_cast<char>(0xE0 | c >> 12);
            utf8[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
        }
        ++kept;
        EXPECT_TRUE(font_draws(full_font_, utf8)) << "U+" << std::hex << c;
        for (int size : {16, 40}) {  // the texts' size and the title's
            int wa = 0, ha = 0, wb = 0, hb = 0;
            std::vector<unsigned char> a, b;
            ASSERT_TRUE(full_.text_ink(utf8, size, wa, ha, a));
            ASSERT_TRUE(game_.text_ink(utf8, size, wb, hb, b));
            EXPECT_TRUE(wa == wb && ha == hb && a == b) << "U+" << std::hex << c << " at size " << std::dec << size;
        }
    }
    TTF_CloseFont(face);
    TTF_Quit();
    // The texts' kanji and kana, ASCII, and the letters of the keys' labels; not the
    // thousands of kanji the game never draws.
    EXPECT_GT(kept, 600);
    EXPECT_LT(kept, 2000);
    EXPECT_TRUE(font_draws(game_font_, "Ж Ω é Ł あ ア ｱ ~"));
    EXPECT_FALSE(font_draws(game_font_, "鬱"));
    EXPECT_TRUE(font_draws(full_font_, "鬱"));
}

// A key label the game's font cannot draw reads as the key's letter.
TEST_F(GameFontTest, AKeyLabelTheFontLacksIsDrawnAsTheKeysLetter) {
    Canvas window;  // opening the game's picture binds the labels to its font
    std::string error;
    ASSERT_TRUE(window.open(error)) << error;
    ASSERT_TRUE(set_text_language(TRANSLATED));
    set_key_label('Z', "Я");
    EXPECT_EQ(localised_text("Zキー：ジャンプ"), "Я: Jump");
    set_key_label('Z', "ไ");  // Thai: in no Japanese font the game uses
    EXPECT_EQ(localised_text("Zキー：ジャンプ"), "Z: Jump");
    set_key_label('Z', "");
    EXPECT_FALSE(game_font_draws("ไ"));
    EXPECT_FALSE(game_font_draws("\xE3\x81"));  // not UTF-8
    EXPECT_TRUE(game_font_draws("Я"));
}

// --- every pass of every recorded route ---------------------------------------------

// Keeps each presented frame's drawing calls, or compares it with a kept frame.
class FrameDriver : public ReplayDriver {
public:
    FrameDriver(const Script& script, std::vector<std::vector<DrawCall>>& frames, Measure* compare)
        : ReplayDriver(script, ReplayOptions{true, false}, [](std::string_view) {}), frames_(frames),
          compare_(compare) {}

    void on_present() override {
        ReplayDriver::on_present();
        if (compare_ == nullptr) {
            frames_.push_back(headless_draws());
            return;
        }
        if (next_ >= frames_.size()) {
            faults.push_back("pass " + std::to_string(pass()) + ": a frame the Japanese run did not present");
            return;
        }
        const bool over_room = game.scene != Play;
        for (const std::string& fault : misfits(frames_[next_++], headless_draws(), *compare_, over_room)) {
            if (faults.size() < 20) faults.push_back("pass " + std::to_string(pass()) + ": " + fault);
        }
    }

    std::vector<std::string> faults;

private:
    std::vector<std::vector<DrawCall>>& frames_;
    Measure* compare_;
    std::size_t next_ = 0;
};

std::vector<std::string> route_files() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ROUTES_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("goal-") && name.ends_with(".txt")) files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

class RouteFitTest : public FitTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RouteFitTest, EveryPassDrawsTheTranslationsWhereTheJapaneseWas) {
    std::ifstream in(std::string(ROUTES_DIR) + "/" + GetParam(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Script script;
    ScriptError error;
    ASSERT_TRUE(parse_script(text.str(), script, error)) << error.message;

    std::vector<std::vector<DrawCall>> frames;
    set_text_language(GAME_LANGUAGE);
    game = initial_game_state();
    FrameDriver japanese(script, frames, nullptr);
    run_replay(japanese, ReplayOptions{true, false});
    ASSERT_GT(frames.size(), 60u);

    std::vector<TextLookup> lookups;
    set_text_language(TRANSLATED);
    log_text_lookups(&lookups);
    game = initial_game_state();
    FrameDriver english(script, frames, &measure());
    run_replay(english, ReplayOptions{true, false});
    log_text_lookups(nullptr);
    EXPECT_EQ(english.faults, std::vector<std::string>());
    for (const TextLookup& l : lookups) ASSERT_TRUE(l.found) << "the catalogue lacks \"" << l.key << "\"";
    EXPECT_FALSE(lookups.empty());
}

INSTANTIATE_TEST_SUITE_P(Routes, RouteFitTest, ::testing::ValuesIn(route_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
