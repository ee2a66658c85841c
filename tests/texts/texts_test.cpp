// The choice of language, the lookup of each drawn text, the keyboard's labels in the
// translations, and the catalogues' own entries.
#include <gtest/gtest.h>

#include <cstdarg>
#include <map>
#include <string>
#include <vector>

#include "texts/texts.h"

namespace {

class TextsTest : public ::testing::Test {
protected:
    void TearDown() override {
        set_text_language(GAME_LANGUAGE);
        set_key_label_font(nullptr);
        for (char place : {'Z', 'X', 'G'}) set_key_label(place, "");
        log_text_lookups(nullptr);
        set_prompt_device(PromptDevice::Keyboard);
    }
};

std::string format(const char* f, ...) {
    va_list args;
    va_start(args, f);
    std::string text = localised_format(f, args);
    va_end(args);
    return text;
}

TEST(LanguageChoice, TheFirstJapaneseOrTranslatedLanguageWinsElseEnglish) {
    struct Case {
        std::vector<std::string> preferred;
        const char* chosen;
    };
    const Case cases[] = {
        {{"ja_JP.UTF-8"}, "ja"},
        {{"ja"}, "ja"},
        {{"ja-JP"}, "ja"},             // as Windows and browsers name it
        {{"en_GB.UTF-8"}, "en"},
        {{"EN-us"}, "en"},
        {{"de_DE.UTF-8", "ja_JP"}, "ja"},  // German has no catalogue: the next one counts
        {{"de_DE", "en_US", "ja"}, "en"},
        {{"de_DE", "fr_FR"}, "en"},     // nothing known: English
        {{}, "en"},
        {{"C"}, "en"},
        {{"POSIX"}, "en"},
        {{"C.UTF-8", "ja_JP.UTF-8"}, "en"},  // C is English, and comes first
        {{"", "ja_JP@euro"}, "ja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.preferred));
        EXPECT_EQ(choose_language(c.preferred), c.chosen);
    }
}

std::map<std::string, std::string> fake_environment;

const char* fake_getenv(const char* name) {
    const auto it = fake_environment.find(name);
    return it == fake_environment.end() ? nullptr : it->second.c_str();
}

TEST(LanguageChoice, TheEnvironmentIsReadInGettextsOrder) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        std::vector<std::string> languages;
    };
    const Case cases[] = {
        {"nothing set", {}, {}},
        {"LANG alone", {{"LANG", "ja_JP.UTF-8"}}, {"ja_JP.UTF-8"}},
        {"LANGUAGE's list comes first",
         {{"LANGUAGE", "de:ja::en_GB"}, {"LANG", "en_US.UTF-8"}}, {"de", "ja", "en_GB", "en_US.UTF-8"}},
        {"LC_ALL wins over LC_MESSAGES and LANG",
         {{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_US"}, {"LANG", "en_US"}}, {"ja_JP.UTF-8"}},
        {"LC_MESSAGES wins over LANG", {{"LC_MESSAGES", "en_US"}, {"LANG", "ja_JP"}}, {"en_US"}},
        {"an empty one counts as unset", {{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "ja_JP"}}, {"ja_JP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_environment = c.environment;
        EXPECT_EQ(environment_languages(fake_getenv), c.languages);
    }
    fake_environment = {{"LANGUAGE", "de"}, {"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}};
    EXPECT_EQ(choose_language(environment_languages(fake_getenv)), "ja");
    fake_environment.clear();
}

TEST_F(TextsTest, JapaneseDrawsTheGamesTextsAsTheyAreAndLooksNothingUp) {
    std::vector<TextLookup> log;
    log_text_lookups(&log);
    EXPECT_STREQ(text_language(), "ja");
    EXPECT_EQ(localised_text("ゲーム"), "ゲーム");
    EXPECT_EQ(localised_text("Zキー：ジャンプ"), "Zキー：ジャンプ");
    EXPECT_EQ(format("コンティニュー回数：%d回", 3), "コンティニュー回数：3回");
    EXPECT_TRUE(log.empty());
}

TEST_F(TextsTest, EnglishTranslatesTextsAndFormatsAndKeepsWhatItLacks) {
    std::vector<TextLookup> log;
    log_text_lookups(&log);
    ASSERT_TRUE(set_text_language("en"));
    EXPECT_STREQ(text_language(), "en");
    EXPECT_EQ(localised_text("ゲーム"), "Play");
    EXPECT_EQ(format("コンティニュー回数：%d回", 3), "Continues: 3");
    EXPECT_EQ(format("クリアタイム　  %d秒    %d", 12, -600), "Clear time      12s     -600");
    EXPECT_EQ(localised_text("知らない文"), "知らない文");
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log[0].found);
    EXPECT_FALSE(log[3].found);
    EXPECT_EQ(log[3].key, "知らない文");
}

TEST_F(TextsTest, AnUnknownLanguageIsRefusedAndChangesNothing) {
    ASSERT_TRUE(set_text_language("en"));
    EXPECT_FALSE(set_text_language("fr"));
    EXPECT_FALSE(set_text_language(""));
    EXPECT_FALSE(set_text_language("EN"));
    EXPECT_STREQ(text_language(), "en");
    EXPECT_EQ(language_names(), "ja, en");
}

TEST_F(TextsTest, TranslationsNameLetterKeysByTheLabelsOfThePlayersLayout) {
    ASSERT_TRUE(set_text_language("en"));
    EXPECT_EQ(localised_text("Zキー：ジャンプ"), "Z: Jump");  // nothing known: the letter
    struct Case {
        const char* label;
        const char* shown;
    };
    const Case cases[] = {
        {"W", "W: Jump"},      // AZERTY
        {"y", "Y: Jump"},      // a browser's lower-case QWERTZ label
        {"Я", "Я: Jump"},      // a layout that is not Latin
        {"", "Z: Jump"},       // back to the letter
        {"Keypad 7", "Z: Jump"},  // not a letter key's label
        {"{X}", "Z: Jump"},
        {"\n", "Z: Jump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        set_key_label('Z', c.label);
        EXPECT_EQ(localised_text("Zキー：ジャンプ"), c.shown);
    }
    set_key_label('X', "Q");
    set_key_label('G', "H");
    EXPECT_EQ(localised_text("Xキーで自分が乗っているブロックから能力を受け取る"),
              "Q takes the ability of the block you stand on");
    EXPECT_EQ(localised_text("Gキー：自害"), "H: Self-destruct");
    // The Japanese texts stay as the game has them, whatever the layout.
    ASSERT_TRUE(set_text_language("ja"));
    EXPECT_EQ(localised_text("Xキーで自分が乗っているブロックから能力を受け取る"),
              "Xキーで自分が乗っているブロックから能力を受け取る");
}

// A label the game's font has no glyph for is drawn as the key's letter, whether the label
// or the font comes first; with another font it may show again.
TEST_F(TextsTest, ALabelTheFontCannotDrawReadsAsTheKeysLetter) {
    ASSERT_TRUE(set_text_language("en"));
    set_key_label('Z', "Я");
    set_key_label_font([](std::string_view label) { return label != "Я" && label != "ไ"; });
    EXPECT_EQ(localised_text("Zキー：ジャンプ"), "Z: Jump");
    set_key_label('G', "ไ");
    set_key_label('X', "Ж");
    EXPECT_EQ(localised_text("Gキー：自害"), "G: Self-destruct");
    EXPECT_EQ(localised_text("Xキーで自分が乗っているブロックから能力を受け取る"),
              "Ж takes the ability of the block you stand on");
    set_key_label_font(nullptr);
    EXPECT_EQ(localised_text("Zキー：ジャンプ"), "Я: Jump");
    EXPECT_EQ(localised_text("Gキー：自害"), "ไ: Self-destruct");
}

// The texts that name a control name the device in use, in either language; every other
// text, and every text with the keyboard, stays as it was.
TEST_F(TextsTest, TextsNameTheControlsOfTheDeviceInUse) {
    set_key_label('X', "Q");  // the keyboard's label never reaches a pad's or touch text
    struct Case {
        PromptDevice device;
        const char* language;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {PromptDevice::Keyboard, "ja", "Xキー：能力抽出", "Xキー：能力抽出"},
        {PromptDevice::Keyboard, "en", "Xキー：能力抽出", "Q: Take an ability"},
        {PromptDevice::Pad, "ja", "Xキー：能力抽出", "Bボタン：能力抽出"},
        {PromptDevice::Pad, "en", "Xキー：能力抽出", "B: Take an ability"},
        {PromptDevice::Touch, "en", "Xキー：能力抽出", "B: Take an ability"},
        {PromptDevice::Pad, "ja", "Gキー：自害", "Xボタン：自害"},
        {PromptDevice::Pad, "en", "Gキーで自害できます。", "Press X to self-destruct."},
        {PromptDevice::Touch, "ja", "Gキーで自害できます。", "「自害」ボタンで自害できます。"},
        {PromptDevice::Touch, "en", "Gキー：自害", "Self-destruct button: Self-destruct"},
        {PromptDevice::Pad, "en", "Escキーを押すとメニュー画面に戻ります。", "Press Back to return to the menu."},
        {PromptDevice::Touch, "en", "Escキーを押すとメニュー画面に戻ります。", "Tap Back to return to the menu."},
        {PromptDevice::Pad, "en", "Enterキー：選択の決定", "Start: Confirm"},
        // The touch screen's arrows are arrows, as the keyboard's: the keyboard's text.
        {PromptDevice::Touch, "ja", "十字キーの左右で移動", "十字キーの左右で移動"},
        {PromptDevice::Touch, "en", "十字キーの左右で移動", "Left and right arrows to move"},
        {PromptDevice::Pad, "en", "十字キーの左右で移動", "D-pad or stick left and right to move"},
        // Texts that name no control.
        {PromptDevice::Pad, "ja", "操作方法", "操作方法"},
        {PromptDevice::Touch, "en", "操作方法", "Controls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.text + " with device " +
                     std::to_string(static_cast<int>(c.device)));
        ASSERT_TRUE(set_text_language(c.language));
        set_prompt_device(c.device);
        EXPECT_EQ(localised_text(c.text), c.shown);
        EXPECT_EQ(format(c.text), c.shown);  // draw_text_fmt's path too
    }
    // A format names its device's controls and is still expanded.
    set_prompt_device(PromptDevice::Pad);
    EXPECT_EQ(format("Time:%d", 12), "Time:12");
}

TEST(Formats, SameConversionsComparesWhatTheArgumentsMustBe) {
    EXPECT_TRUE(same_conversions("コンティニュー  %d回   -%d", "Continues %d -%d"));
    EXPECT_TRUE(same_conversions("%d%%", "100%% %d"));
    EXPECT_TRUE(same_conversions("操作方法", "Controls"));
    EXPECT_FALSE(same_conversions("%d回", "%s times"));
    EXPECT_FALSE(same_conversions("%d", "%d %d"));
    EXPECT_FALSE(same_conversions("Time:%d", "Time"));
    EXPECT_FALSE(same_conversions("操作方法", "100%"));  // a stray % would read an argument
}

// Every catalogue: a translation for every key, the same arguments for every format, and
// no other placeholders than the three keys.
TEST(Catalogues, EveryEntryIsTranslatedAndTakesTheSameArguments) {
    const std::string names = language_names();
    for (std::size_t at = names.find(", "); at != std::string::npos; at = names.find(", ", at + 2)) {
        const std::string code = names.substr(at + 2, names.find(", ", at + 2) - at - 2);
        SCOPED_TRACE(code);
        const std::vector<std::string> keys = catalogue_keys(code);
        EXPECT_GT(keys.size(), 90u);
        for (const std::string& key : keys) {
            SCOPED_TRACE(key);
            const char* translation = catalogue_entry(code, key.c_str());
            ASSERT_NE(translation, nullptr);
            EXPECT_STRNE(translation, "");
            EXPECT_TRUE(same_conversions(key.c_str(), translation)) << translation;
            std::string rest = translation;
            for (const char* placeholder : {"{Z}", "{X}", "{G}"}) {
                for (std::size_t p = rest.find(placeholder); p != std::string::npos; p = rest.find(placeholder))
                    rest.erase(p, 3);
            }
            EXPECT_EQ(rest.find_first_of("{}"), std::string::npos) << translation;
        }
    }
}

}  // namespace
