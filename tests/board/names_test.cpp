// Names and keys: what a name may be, which names are the same name, what a key looks like.
#include <gtest/gtest.h>

#include "board/names.h"

namespace {

TEST(BoardNames, WhatANameMayBe) {
    struct Case {
        const char* what;
        const char* text;
        NameFault fault;
    } cases[] = {
        {"plain", "Ada", NameFault::None},
        {"kana and kanji", "たけし 太郎", NameFault::None},
        {"digits, - and _", "p-1_2", NameFault::None},
        {"Devanagari with its marks", "देवनागरी", NameFault::None},
        {"sixteen", "abcdefghijklmnop", NameFault::None},
        {"seventeen", "abcdefghijklmnopq", NameFault::Length},
        {"empty", "", NameFault::Length},
        {"a tab", "a\tb", NameFault::Control},
        {"a zero-width joiner", "a\u200Db", NameFault::Control},
        {"a new line", "ab\n", NameFault::Control},
        {"punctuation", "a!b", NameFault::Character},
        {"an emoji", "a\U0001F600", NameFault::Character},
        {"a leading space", " ab", NameFault::OuterSpace},
        {"a trailing ideographic space", "ab\u3000", NameFault::OuterSpace},
        {"bad UTF-8", "a\xC3", NameFault::BadText},
        {"an overlong NUL", "a\xC0\x80", NameFault::BadText},
    };
    for (const Case& c : cases) {
        PlayerName name;
        EXPECT_EQ(read_name(c.text, name), c.fault) << c.what;
    }
    PlayerName wide;
    ASSERT_EQ(read_name("ＡＤＡ１", wide), NameFault::None);
    EXPECT_EQ(wide.shown, "ADA1");  // NFKC: full-width letters become the plain ones
}

TEST(BoardNames, CaseWidthAndLookAlikesAreTheSameName) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Alice", "aLICE", true},      // case alone (the skeleton alone would part them: I looks like l)
        {"Alice", "ＡＬＩＣＥ", true},  // width
        {"paypal", "pаypаl", true},    // Cyrillic а
        {"Ada", "Αda", true},          // Greek capital alpha
        {"rn", "m", true},
        {"l1", "ll", true},            // the digit one as the letter l
        {"Ill", "lll", true},          // capital I as small l (folding first would part them)
        {"IlI", "lIl", true},
        {"Ill", "ill", true},          // and case still counts
        {"Alice", "Alicia", false},
        {"たけし", "たけじ", false},
        {"Ada", "Adam", false},
    };
    const auto read = [](const char* text) {
        PlayerName name;
        EXPECT_EQ(read_name(text, name), NameFault::None) << text;
        return name;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_name(read(c.a), read(c.b)), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(same_name(read(c.b), read(c.a)), c.same) << c.b << " / " << c.a;
    }
}

TEST(BoardNames, Keys) {
    EXPECT_TRUE(key_well_formed(std::string(32, 'a')));
    EXPECT_TRUE(key_well_formed("0123456789abcdefABCDEF-_0123456789abcdef"));
    EXPECT_TRUE(key_well_formed(std::string(64, 'Z')));
    EXPECT_FALSE(key_well_formed(std::string(31, 'a')));
    EXPECT_FALSE(key_well_formed(std::string(65, 'a')));
    EXPECT_FALSE(key_well_formed(std::string(31, 'a') + "="));
    EXPECT_FALSE(key_well_formed(std::string(31, 'a') + "+"));
    const std::string hash = key_hash(std::string(32, 'a'));
    EXPECT_EQ(hash.size(), 64u);
    EXPECT_EQ(hash.find(std::string(32, 'a')), std::string::npos);
    EXPECT_EQ(key_hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");  // FIPS 180-2
}

}  // namespace
