// Writes what the page shares with the game as modules of the page's, so that the page
// lays out the picture, counts the goals and names them from the game's own values rather
// than copies of them. scripts/web runs it under node:
//   page_numbers           page-numbers.js: the picture's size and the number of goals;
//   page_numbers board     page-board-texts.js: for the board's panel, the goals' titles,
//                          the score bands' ratings and the clear time's format, in each of
//                          the game's languages, from the game's own tables and catalogues.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "records/records.h"
#include "screens/result.h"
#include "texts/texts.h"

namespace {

// `text` as a JSON string (the game's texts are UTF-8).
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// One export, an object by language code: what `each` gives with the texts in that language.
template <typename Each>
void print_by_language(const char* name, Each each) {
    std::printf("export const %s = {\n", name);
    const std::string languages = language_names();  // "ja, en"
    std::size_t at = 0;
    while (at < languages.size()) {
        std::size_t end = languages.find(", ", at);
        if (end == std::string::npos) end = languages.size();
        const std::string code = languages.substr(at, end - at);
        set_text_language(code);
        std::printf("  %s: %s,\n", quoted(code).c_str(), each().c_str());
        at = end + 2;
    }
    std::printf("};\n");
}

void print_board_texts() {
    std::printf("// Written by the build from the game's own texts; edit those instead.\n");
    print_by_language("GOAL_TITLES", [] {
        std::string list = "[";
        for (int id = 0; id < GOAL_COUNT; ++id) list += (id ? ", " : "") + quoted(localised_text(goal_title(id)));
        return list + "]";
    });
    print_by_language("SCORE_BANDS", [] {
        std::string list = "[";
        for (const ScoreBand& band : score_bands()) {
            list += (list.size() > 1 ? ", " : "") + std::string("[") + std::to_string(band.lowest) + ", " +
                    quoted(localised_text(band.text)) + "]";
        }
        return list + "]";
    });
    // The goals screen's clear time, in whole seconds: "%d" stands for them.
    print_by_language("SECONDS", [] { return quoted(localised_text("%d秒")); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "board") == 0) {
        print_board_texts();
        return 0;
    }
    std::printf(
        "// Written by the build from the game's own numbers; edit those instead.\n"
        "export const SCREEN_WIDTH = %d;\n"
        "export const SCREEN_HEIGHT = %d;\n"
        "export const GOAL_COUNT = %d;\n",
        SCREEN_WIDTH, SCREEN_HEIGHT, GOAL_COUNT);
    return 0;
}
