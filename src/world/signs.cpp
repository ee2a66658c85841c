// The texts written over the rooms: the instructions in room 0, the list of abilities in
// room 1 and the hints that EasyMode shows, each under its condition on the ability.
#include "world/signs.h"

#include "platform/platform.h"
#include "state/game_state.h"

namespace {

enum ShownWhen { Always, EasyModeOnly, NotEasyMode, SixthSenseOnly };

struct Rgb {
    int r;
    int g;
    int b;
};

constexpr Rgb WHITE = {255, 255, 255};
constexpr Rgb RED = {255, 0, 0};

constexpr int REPEAT_LINE_STEP = 20;  // pixels between the lines of a repeated sign

struct Sign {
    int room;
    ShownWhen when;
    int x;  // top-left corner of the text, pixels
    int y;
    Rgb colour;
    const char* text;
    int lines = 1;  // drawn this many times, REPEAT_LINE_STEP pixels apart downwards
};

// Drawn in this order, later texts over earlier ones. Room 1's list is in the colours of
// the blocks that offer each ability.
constexpr Sign SIGNS[] = {
    // TRANSLATORS: each sign is drawn where the Japanese is, between the room's walls and
    // blocks, in a font whose Latin letters are half as wide as a Japanese character.
    // {Z}, {X} and {G} show the player's own label of that key.
    {0, NotEasyMode, 64, 360, WHITE, N_("↓ここに立ってXキーでゲーム説明")},
    {0, EasyModeOnly, 40, 40, WHITE, N_("ゲーム説明")},
    {0, EasyModeOnly, 40, 60, WHITE, N_("Zキーでジャンプ")},
    {0, EasyModeOnly, 40, 80, WHITE, N_("十字キーの左右で移動")},
    {0, EasyModeOnly, 40, 100, WHITE, N_("Xキーで自分が乗っているブロックから能力を受け取る")},
    {0, EasyModeOnly, 40, 120, WHITE, N_("能力はブロックの色によって違う")},
    {0, EasyModeOnly, 40, 140, WHITE, N_("能力を持っていると別の能力を受け取ることはできない")},
    {0, EasyModeOnly, 40, 160, WHITE, N_("能力を捨てるには白いブロックの上でXキー")},
    {0, EasyModeOnly, 40, 180, WHITE, N_("Gキーで自害できます。")},
    {0, EasyModeOnly, 40, 200, WHITE, N_("マップチェンジ時にオートセーブされます。")},
    {0, EasyModeOnly, 40, 220, WHITE, N_("コンティニューするとセーブした場所から再開します。")},
    {0, EasyModeOnly, 40, 240, WHITE, N_("コンティニューするとスコアが減ります。")},
    {0, EasyModeOnly, 40, 260, WHITE, N_("時間経過でもスコアが減ります")},
    {0, EasyModeOnly, 40, 280, WHITE, N_("ゴールは複数あり、それぞれスコアが違います。")},
    {0, EasyModeOnly, 40, 300, WHITE, N_("ゴール時のスコアを競うゲームです。")},
    {0, EasyModeOnly, 40, 320, WHITE, N_("これがゴールブロックです→→→→")},
    {0, EasyModeOnly, 40, 340, WHITE, N_("ゴールブロックに触れると")},
    {0, EasyModeOnly, 40, 360, WHITE, N_("リザルト画面に移動しゲーム終了です")},
    {1, EasyModeOnly, 70, 240, WHITE, N_("No.1『バニラ』(素状態)")},
    {1, EasyModeOnly, 70, 280, {51, 102, 255}, N_("No.2『鉄アレイ』")},
    {1, EasyModeOnly, 70, 320, {51, 204, 51}, N_("No.3『二段ジャンプ』")},
    {1, EasyModeOnly, 70, 360, {255, 0, 153}, N_("No.4『イージーモード』")},
    {1, EasyModeOnly, 70, 400, {255, 255, 0}, N_("No.5『ボルト』")},
    {1, EasyModeOnly, 260, 260, {204, 102, 0}, N_("No.6『第六感』")},
    // TRANSLATORS: "No.7" in red, then the name 3 pixels to its right.
    {1, EasyModeOnly, 260, 300, RED, N_("No.7")},
    {1, EasyModeOnly, 295, 300, WHITE, N_("『にわとり』")},
    {1, EasyModeOnly, 260, 340, RED, N_("No.8『唯一王』")},
    {1, EasyModeOnly, 260, 380, {153, 102, 51}, N_("No.『ロックビル』")},
    {1, Always, 170, 400, WHITE, N_("↑上昇気流↑")},
    {2, SixthSenseOnly, 488, 440, WHITE, N_("↓")},
    {4, EasyModeOnly, 128, 174, WHITE, N_("青いブロックに触れると強制的に『鉄アレイ』状態になります")},
    {4, EasyModeOnly, 192, 288, WHITE, N_("炎ブロックに触れるとGameOverです")},
    {4, EasyModeOnly, 32, 208, WHITE, N_("↓『第六感』状態でこれに触れるとスイッチが作動します")},
    {4, EasyModeOnly, 128, 400, WHITE, N_("←これを通過すると強制的に『バニラ』状態になります")},
    {4, EasyModeOnly, 128, 432, WHITE, N_("消えるブロックはバニラブロックではありません")},
    // Room 5 hurries the player on while the flood rises: 25 lines down the room.
    {5, EasyModeOnly, 0, 0, RED, N_("急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ急げ"), 25},
    {6, EasyModeOnly, 128, 256, WHITE, N_("このルートはここが終着点")},
    {8, EasyModeOnly, 0, 0, WHITE, N_("ブロックの中には重くなるものがある")},
    {8, EasyModeOnly, 0, 20, WHITE, N_("ブロックの中には二段ジャンプできるものがある")},
    {8, EasyModeOnly, 0, 40, WHITE, N_("ブロックの中にはヒントを表示するものがある")},
    {8, EasyModeOnly, 0, 60, WHITE, N_("ブロックの中にはとても素早くなるものがある")},
    {8, EasyModeOnly, 0, 80, WHITE, N_("ブロックの中にはまやかし・幻を見破るものがある")},
    {8, EasyModeOnly, 0, 100, WHITE, N_("ブロックの中には無限小ジャンプができるものがある")},
    {8, EasyModeOnly, 0, 120, WHITE, N_("ブロックの中には炎ブロックにあたっても死なないものがある")},
    {8, EasyModeOnly, 0, 140, WHITE, N_("ブロックの中には天地逆転するものがある")},
    {9, EasyModeOnly, 64, 60, WHITE, N_("バニラと能力を交互に駆使して進む意外にも方法がある")},
    {10, EasyModeOnly, 32, 64, WHITE, N_("火口は一回のジャンプで乗り越えられる")},
    {13, EasyModeOnly, 64, 60, WHITE, N_("どの能力も利用価値はある")},
    {14, EasyModeOnly, 128, 192, WHITE, N_("落ちても死なない")},
};

bool shown(ShownWhen when, int ability) {
    switch (when) {
        case Always: return true;
        case EasyModeOnly: return ability == EasyMode;
        case NotEasyMode: return ability != EasyMode;
        case SixthSenseOnly: return ability == SixthSense;
    }
    return false;
}

}  // namespace

void draw_signs() {
    if (drawing_seen() == 0) return;  // nothing would show them
    for (const Sign& sign : SIGNS) {
        if (sign.room != game.room || !shown(sign.when, game.ability)) continue;
        const Color colour = make_color(sign.colour.r, sign.colour.g, sign.colour.b);
        for (int i = 0; i < sign.lines; ++i)
            draw_text(sign.x, sign.y + REPEAT_LINE_STEP * i, sign.text, colour, 0);
    }
}
