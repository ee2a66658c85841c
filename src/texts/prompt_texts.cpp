// The variants of the texts that name a control: the controls screen, room 0's signs, and
// any screen's hints. A text that names a key gets a row here, with the same text naming the
// pad's button (the standard layout: A, B, X, Start, Back) and the page's touch button; the
// catalogues translate each variant like any other text. A new screen's hint that names a
// key needs a row too, and nothing else.
#include "texts/prompt_texts.h"

#include <cstring>

#include "platform/platform.h"

// The pad plays as the keys do: A is Z, B is X, X is G, Start is Enter, Back is Esc, the
// D-pad (and for moving, the left stick) are the arrows. The touch buttons read A, B,
// Start, and in the chosen language 戻る (Back) and 自害 (Self-destruct), and their arrows.
const PromptText PROMPT_TEXTS[] = {
    // TRANSLATORS: the controls screen with a pad (the standard layout's names of its
    // buttons) or with the page's touch buttons (named as they read).
    {"Zキー：ジャンプ", N_("Aボタン：ジャンプ"), N_("Aボタン：ジャンプ")},
    {"Xキー：能力抽出", N_("Bボタン：能力抽出"), N_("Bボタン：能力抽出")},
    {"Gキー：自害", N_("Xボタン：自害"), N_("「自害」ボタン：自害")},
    {"←・→キー：左右の移動", N_("十字キーの←・→：左右の移動"), N_("←・→ボタン：左右の移動")},
    {"↑・↓キー：選択肢の選択", N_("十字キーの↑・↓：選択肢の選択"), N_("↑・↓ボタン：選択肢の選択")},
    {"Enterキー：選択の決定", N_("Startボタン：選択の決定"), N_("Startボタン：選択の決定")},
    {"Escキーを押すとメニュー画面に戻ります。", N_("Backボタンを押すとメニュー画面に戻ります。"),
     N_("「戻る」ボタンを押すとメニュー画面に戻ります。")},
    // TRANSLATORS: room 0's signs with a pad or the touch buttons; drawn where the
    // keyboard's sign is, between the same walls and blocks.
    {"↓ここに立ってXキーでゲーム説明", N_("↓ここに立ってBボタンでゲーム説明"), N_("↓ここに立ってBボタンでゲーム説明")},
    {"Zキーでジャンプ", N_("Aボタンでジャンプ"), N_("Aボタンでジャンプ")},
    {"十字キーの左右で移動", N_("十字キーかスティックの左右で移動"), nullptr},
    {"Xキーで自分が乗っているブロックから能力を受け取る", N_("Bボタンで自分が乗っているブロックから能力を受け取る"),
     N_("Bボタンで自分が乗っているブロックから能力を受け取る")},
    {"能力を捨てるには白いブロックの上でXキー", N_("能力を捨てるには白いブロックの上でBボタン"),
     N_("能力を捨てるには白いブロックの上でBボタン")},
    {"Gキーで自害できます。", N_("Xボタンで自害できます。"), N_("「自害」ボタンで自害できます。")},
    // TRANSLATORS: the goals screen's keys, and its own key under a result screen, with a
    // pad (which has no key to copy a code) or with the touch buttons (where the page's Share
    // button shares the run, and its Goals button opens the screen).
    {"Enter：見る　←→：ベスト／最速　C：コードをコピー　Esc：閉じる", N_("Aボタン：見る　←→：ベスト／最速　Bボタン：閉じる"),
     N_("Aボタン：見る　←・→ボタン：ベスト／最速　「戻る」ボタン：閉じる")},
    {"Tab：ゴール一覧", N_("Yボタン：ゴール一覧"), N_("「ゴール」ボタン：ゴール一覧")},
    // TRANSLATORS: the goals screen's key that opens the board's page (where the game names
    // a board), with a pad or with the touch buttons (whose Self-destruct sends it).
    {"B：ブラウザでランキングを開く", N_("Xボタン：ブラウザでランキングを開く"),
     N_("「自害」ボタン：ブラウザでランキングを開く")},
};
const int PROMPT_TEXT_COUNT = static_cast<int>(sizeof PROMPT_TEXTS / sizeof PROMPT_TEXTS[0]);

const char* prompt_text(const char* text, PromptDevice device) {
    if (device == PromptDevice::Keyboard) return text;
    for (const PromptText& row : PROMPT_TEXTS) {
        if (std::strcmp(row.keyboard, text) != 0) continue;
        const char* variant = device == PromptDevice::Pad ? row.pad : row.touch;
        return variant != nullptr ? variant : text;
    }
    return text;
}
