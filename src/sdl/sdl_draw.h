// The drawing the window and the offscreen pictures of frames share: filled boxes with
// exclusive right and bottom edges, and solid (not anti-aliased) text in the game's
// fixed-pitch Japanese Gothic, found where the system keeps its fonts (sdl_target.h), with
// rendered texts cached.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

// The face the game's texts are drawn in, as found and checked by find_game_font.
struct GameFont {
    std::string file;
    int index = 0;              // the face inside a font collection
    std::string family;
    int style = TTF_STYLE_NORMAL;  // TTF_STYLE_BOLD when that comes nearer weight 600
    int weight = 400;           // the face's own weight (OpenType scale)
};

// Finds the game's font: IPAGothic first, else the fixed-pitch face for Japanese whose
// weight comes nearest 600. Every face is checked where it counts, at size 16 'A' must
// advance 8 pixels and 'あ' 16, so a proportional face is never taken. On failure returns
// false with a one-line reason in `error`. The search runs once per process.
bool find_game_font(GameFont& font, std::string& error);

// Whether `font` has a glyph of its own for every character of the UTF-8 `text` (false
// for text that is not UTF-8, or a font that cannot be opened).
bool font_draws(const GameFont& font, std::string_view text);
// The same for the game's font (find_game_font): what the keys' labels are checked with.
bool game_font_draws(std::string_view text);

// The 640 x 480 picture a frame is drawn on: a surface in memory (drawing there costs a
// fill or a run-length blit, with no draw call per box or text), shown by the window and
// written out by the pictures of frames alike.
class Canvas {
public:
    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() { close(); }

    // Makes the picture and binds the game's font; false with a reason otherwise.
    bool open(std::string& error);
    // The same with another face (the checks draw the game's font beside the full one).
    bool open(const GameFont& font, std::string& error);
    // Frees the picture, every cached text and the fonts.
    void close();
    bool is_open() const { return picture_ != nullptr; }
    // The picture, in SDL_PIXELFORMAT_RGB888 (0x00RRGGBB per pixel); null when closed.
    SDL_Surface* picture() const { return picture_; }

    void clear();
    // Fills x1 <= x < x2, y1 <= y < y2, clipped to the picture.
    void fill_box(int x1, int y1, int x2, int y2, Color color);
    // UTF-8 text with its top-left corner at (x, y) at the given pixel size.
    void draw_text(int x, int y, const char* text, Color color, int size);

    // Which pixels `text` colours at the given pixel size, as draw_text draws it: `ink`
    // gets width x height bytes, row by row, nonzero where the text has ink. False when it
    // cannot be measured.
    bool text_ink(const char* text, int size, int& width, int& height, std::vector<unsigned char>& ink);

    std::size_t cached_texts() const { return lru_.size(); }

private:
    struct Key {
        std::string text;
        Color color = 0;
        int size = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        SDL_Surface* surface = nullptr;  // null: the text renders to nothing (empty, no glyphs)
    };

    TTF_Font* font_for(int size);
    const Entry* rendered(const char* text, Color color, int size);
    void evict_until_within_bounds();
    static long long pixels_of(const Entry& e) {
        return e.surface == nullptr ? 0 : static_cast<long long>(e.surface->w) * e.surface->h;
    }

    SDL_Surface* picture_ = nullptr;
    GameFont font_;
    std::map<int, TTF_Font*> fonts_;  // by size; null where opening failed
    std::list<Entry> lru_;           // most recently drawn first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    long long cached_pixels_ = 0;
};
