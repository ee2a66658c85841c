// The drawing the window and the offscreen pictures of frames share: filled boxes with
// exclusive right and bottom edges, and solid (not anti-aliased) text in the game's
// fixed-pitch Japanese Gothic, found through fontconfig, with rendered texts cached.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <unordered_map>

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

// A 640 x 480 picture drawn through one renderer onto its current target.
class Canvas {
public:
    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() { close(); }

    // Binds the canvas to a renderer and the game's font; false with a reason otherwise.
    bool open(SDL_Renderer* renderer, std::string& error);
    // Frees every texture and font; the renderer is left to its owner.
    void close();
    bool is_open() const { return renderer_ != nullptr; }

    // Fills x1 <= x < x2, y1 <= y < y2, clipped to the picture.
    void fill_box(int x1, int y1, int x2, int y2, Color color);
    // UTF-8 text with its top-left corner at (x, y) at the given pixel size.
    void draw_text(int x, int y, const char* text, Color color, int size);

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
        SDL_Texture* texture = nullptr;  // null: the text renders to nothing (empty, no glyphs)
        int w = 0, h = 0;
    };

    TTF_Font* font_for(int size);
    const Entry* rendered(const char* text, Color color, int size);
    void evict_until_within_bounds();

    SDL_Renderer* renderer_ = nullptr;
    GameFont font_;
    std::map<int, TTF_Font*> fonts_;  // by size; null where opening failed
    std::list<Entry> lru_;           // most recently drawn first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    long long cached_pixels_ = 0;
};
