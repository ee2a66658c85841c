// Room signs: which texts each room shows under which ability, where, in what colour.
#include <string>
#include <vector>

#include "test_support.h"
#include "world/signs.h"

namespace {

using SignTest = GameTest;

const char* const POINTER = "↓ここに立ってXキーでゲーム説明";
const char* const UPDRAFT = "↑上昇気流↑";

// Draws one room's signs for one ability and returns what was recorded. Clearing first keeps
// earlier draws out of the result. The reference is to the recorder's own list, which the next
// call empties and refills, so a caller must finish with one result before asking for another.
const std::vector<DrawCall>& signs_of(int room, int ability) {
    game.room = room;
    game.ability = ability;
    headless_clear_draws();
    draw_signs();
    return headless_draws();
}

TEST_F(SignTest, Room0ExplainsUnderEasyModeAndPointsThereOtherwise) {
    const auto& easy = signs_of(0, EasyMode);
    ASSERT_EQ(easy.size(), 17u);
    EXPECT_EQ(easy.front(), (DrawCall{DrawCall::Text, 40, 40, 0, 0, 255, 255, 255, 16, "ゲーム説明"}));
    EXPECT_EQ(easy.back(),
              (DrawCall{DrawCall::Text, 40, 360, 0, 0, 255, 255, 255, 16, "リザルト画面に移動しゲーム終了です"}));
    // The explanation runs down one column in steps of 20, so its 17 lines go from y 40 to 40 + 20
    // * 16 = 360. None of them may be the pointer, which the explanation replaces.
    for (std::size_t i = 0; i < easy.size(); ++i) {
        EXPECT_EQ(easy[i].x1, 40);
        EXPECT_EQ(easy[i].y1, 40 + 20 * static_cast<int>(i));
        EXPECT_NE(easy[i].text, POINTER);
    }
    EXPECT_EQ(easy[14].text, "これがゴールブロックです→→→→");
    for (int ability : {0, 1, 2, 6, 9, 10}) {
        SCOPED_TRACE(ability);
        const std::vector<DrawCall> expected = {
            {DrawCall::Text, 64, 360, 0, 0, 255, 255, 255, 16, POINTER}};
        // Comparing whole lists also fixes the number of draws: the pointer must be the only one.
        EXPECT_EQ(signs_of(0, ability), expected);
    }
}

TEST_F(SignTest, Room1ListsTheAbilitiesInTheirColoursAndAlwaysLabelsTheUpdraft) {
    // Order matters, as the lists are compared element by element. No.7 takes two draws because
    // its number is red and its name white. The updraft label has to stay last, since the loop
    // below picks it out with back().
    const std::vector<DrawCall> list = {
        {DrawCall::Text, 70, 240, 0, 0, 255, 255, 255, 16, "No.1『バニラ』(素状態)"},
        {DrawCall::Text, 70, 280, 0, 0, 51, 102, 255, 16, "No.2『鉄アレイ』"},
        {DrawCall::Text, 70, 320, 0, 0, 51, 204, 51, 16, "No.3『二段ジャンプ』"},
        {DrawCall::Text, 70, 360, 0, 0, 255, 0, 153, 16, "No.4『イージーモード』"},
        {DrawCall::Text, 70, 400, 0, 0, 255, 255, 0, 16, "No.5『ボルト』"},
        {DrawCall::Text, 260, 260, 0, 0, 204, 102, 0, 16, "No.6『第六感』"},
        {DrawCall::Text, 260, 300, 0, 0, 255, 0, 0, 16, "No.7"},
        {DrawCall::Text, 295, 300, 0, 0, 255, 255, 255, 16, "『にわとり』"},
        {DrawCall::Text, 260, 340, 0, 0, 255, 0, 0, 16, "No.8『唯一王』"},
        {DrawCall::Text, 260, 380, 0, 0, 153, 102, 51, 16, "No.『ロックビル』"},
        {DrawCall::Text, 170, 400, 0, 0, 255, 255, 255, 16, "↑上昇気流↑"},
    };
    EXPECT_EQ(signs_of(1, EasyMode), list);
    for (int ability : {0, 1, 5, 6}) {
        SCOPED_TRACE(ability);
        const std::vector<DrawCall> label = {list.back()};
        EXPECT_EQ(signs_of(1, ability), label);
    }
}

TEST_F(SignTest, Room2ShowsItsArrowOnlyToSixthSense) {
    // A single draw, expected under SixthSense alone of the three abilities tried.
    const std::vector<DrawCall> arrow = {{DrawCall::Text, 488, 440, 0, 0, 255, 255, 255, 16, "↓"}};
    EXPECT_EQ(signs_of(2, SixthSense), arrow);
    EXPECT_TRUE(signs_of(2, EasyMode).empty());
    EXPECT_TRUE(signs_of(2, Vanilla).empty());
}

TEST_F(SignTest, Room5HurriesInTwentyFiveRedLines) {
    const std::string hurry = "急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ";
    const auto& lines = signs_of(5, EasyMode);
    ASSERT_EQ(lines.size(), 25u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const DrawCall expected{DrawCall::Text, 0, 20 * static_cast<int>(i), 0, 0, 255, 0, 0, 16, hurry};
        EXPECT_EQ(lines[i], expected);
    }
    EXPECT_EQ(lines.back().y1, 480);  // just below the window
    // Kept after the last use of lines, because this call refills the list that lines refers to.
    EXPECT_TRUE(signs_of(5, Vanilla).empty());
}

// The hints of the other rooms wait for EasyMode.
TEST_F(SignTest, HintsNeedEasyMode) {
    // Holds the number of draws expected in a room and the text of the first; later texts are
    // checked only for their white colour.
    struct Hints {
        int room;
        std::size_t count;
        const char* first;
    };
    const std::vector<Hints> table = {
        {4, 5, "青いブロックに触れると強制的に『鉄アレイ』状態になります"},
        {6, 1, "このルートはここが終着点"},
        {8, 8, "ブロックの中には重くなるものがある"},
        {9, 1, "バニラと能力を交互に駆使して進む意外にも方法がある"},
        {10, 1, "火口は一回のジャンプで乗り越えられる"},
        {13, 1, "どの能力も利用価値はある"},
        {14, 1, "落ちても死なない"},
    };
    for (const Hints& h : table) {
        SCOPED_TRACE(h.room);
        const auto& shown = signs_of(h.room, EasyMode);
        // Stops the test on a wrong count, so front() below is never called on an empty list.
        ASSERT_EQ(shown.size(), h.count);
        EXPECT_EQ(shown.front().text, h.first);
        for (const DrawCall& c : shown) EXPECT_TRUE(c.r == 255 && c.g == 255 && c.b == 255);
        // Tries each ability number from 0 to 10 except EasyMode, so a hint tied to a different
        // ability would be caught.
        for (int ability = 0; ability <= 10; ++ability) {
            if (ability == EasyMode) continue;
            EXPECT_TRUE(signs_of(h.room, ability).empty()) << ability;
        }
    }
}

TEST_F(SignTest, RoomsWithoutSignsShowNothing) {
    // EasyMode is among the abilities tried here, unlike in the loop above. The last two numbers
    // lie just outside rooms 0 to 15 and must draw nothing either. Together with the tests above,
    // this covers all sixteen rooms.
    for (int room : {3, 7, 11, 12, 15, -1, 16}) {
        for (int ability = 0; ability <= 10; ++ability) {
            SCOPED_TRACE(testing::Message() << "room " << room << " ability " << ability);
            EXPECT_TRUE(signs_of(room, ability).empty());
        }
    }
}

}  // namespace
