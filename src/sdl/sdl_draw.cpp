// Boxes and texts onto the picture in memory, the same for the window and the offscreen
// pictures of frames, and the search for the fixed-pitch Japanese Gothic the texts use.
#include "sdl/sdl_draw.h"

#include "sdl/sdl_target.h"
#include "texts/texts.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int CHECK_SIZE = 16;          // the size the fixed pitch is checked at
constexpr int HALF_WIDTH_ADVANCE = 8;   // 'A' at size 16, in pixels
constexpr int FULL_WIDTH_ADVANCE = 16;  // 'あ' at size 16
constexpr int WANTED_WEIGHT = 600;      // the game's texts are semi-bold
constexpr int BOLD_GAIN = 300;          // what synthetic emboldening adds, roughly
constexpr int MAX_FACES_CHECKED = 64;   // bounds the start-up cost on font-rich systems
constexpr int MIN_FONT_SIZE = 1;
constexpr int MAX_FONT_SIZE = 256;
// One room draws 25 lines of 38 characters every frame: the cache holds a few screens'
// worth, and is bounded in pixels too so that long texts cannot pile up.
constexpr std::size_t MAX_CACHED_TEXTS = 512;
constexpr long long MAX_CACHED_PIXELS = 4LL * 1024 * 1024;

// Synthetic bold is used when it brings the face nearer the wanted weight.
int style_for_weight(int weight) {
    return std::abs(weight + BOLD_GAIN - WANTED_WEIGHT) < std::abs(weight - WANTED_WEIGHT)
               ? TTF_STYLE_BOLD
               : TTF_STYLE_NORMAL;
}

int weight_distance(const FontFace& c) {
    const int gain = style_for_weight(c.weight) == TTF_STYLE_BOLD ? BOLD_GAIN : 0;
    return std::abs(c.weight + gain - WANTED_WEIGHT);
}

// A face of the font file at the size, or nullptr.
TTF_Font* open_font(const std::string& file, int size, int index) {
    if (!target_reads_font_whole()) return TTF_OpenFontIndex(file.c_str(), size, index);
    // Each file read once, kept for the game's life: the faces read from it as they draw.
    struct Whole {
        std::unique_ptr<void, decltype(&SDL_free)> data{nullptr, SDL_free};
        std::size_t bytes = 0;
    };
    static std::map<std::string, Whole> wholes;
    auto read = wholes.find(file);
    if (read == wholes.end()) {
        Whole whole;
        whole.data.reset(SDL_LoadFile(file.c_str(), &whole.bytes));
        if (whole.data == nullptr || whole.bytes > static_cast<std::size_t>(INT_MAX)) return nullptr;
        read = wholes.emplace(file, std::move(whole)).first;
    }
    SDL_RWops* memory = SDL_RWFromConstMem(read->second.data.get(), static_cast<int>(read->second.bytes));
    return memory != nullptr ? TTF_OpenFontIndexRW(memory, 1, size, index) : nullptr;
}

int width_of(TTF_Font* font, const char* text) {
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text, &w, &h) != 0) return -1;
    return w;
}

// The face's own advances, and the pitch the texts are laid out at in the given style.
bool keeps_pitch(TTF_Font* font, int style) {
    TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
    int minx, maxx, miny, maxy, advance_a = 0, advance_kana = 0;
    if (!TTF_GlyphIsProvided32(font, 'A') || !TTF_GlyphIsProvided32(font, 0x3042)) return false;
    if (TTF_GlyphMetrics32(font, 'A', &minx, &maxx, &miny, &maxy, &advance_a) != 0) return false;
    if (TTF_GlyphMetrics32(font, 0x3042, &minx, &maxx, &miny, &maxy, &advance_kana) != 0)
        return false;
    if (advance_a != HALF_WIDTH_ADVANCE || advance_kana != FULL_WIDTH_ADVANCE) return false;
    TTF_SetFontStyle(font, style);
    return width_of(font, "AAAA") - width_of(font, "A") == 3 * HALF_WIDTH_ADVANCE &&
           width_of(font, "ああ") - width_of(font, "あ") == FULL_WIDTH_ADVANCE;
}

// The style the face is usable in, or nothing when it is not fixed-pitch at size 16.
std::optional<int> usable_style(const FontFace& c) {
    TTF_Font* font = open_font(c.file, CHECK_SIZE, c.index);
    if (font == nullptr) return std::nullopt;
    std::optional<int> style;
    const int wanted = style_for_weight(c.weight);
    if (keeps_pitch(font, wanted)) {
        style = wanted;
    } else if (wanted != TTF_STYLE_NORMAL && keeps_pitch(font, TTF_STYLE_NORMAL)) {
        style = TTF_STYLE_NORMAL;
    }
    TTF_CloseFont(font);
    return style;
}

struct FontSearch {
    bool done = false;
    bool found = false;
    GameFont font;
    std::string error;
};

void search_font(FontSearch& s) {
    std::vector<FontFace> faces = target_japanese_faces();
    std::stable_sort(faces.begin(), faces.end(), [](const FontFace& a, const FontFace& b) {
        if (a.preferred != b.preferred) return a.preferred;
        const int da = weight_distance(a), db = weight_distance(b);
        if (da != db) return da < db;
        if (a.file != b.file) return a.file < b.file;
        return a.index < b.index;
    });
    if (faces.size() > static_cast<std::size_t>(MAX_FACES_CHECKED))
        faces.resize(static_cast<std::size_t>(MAX_FACES_CHECKED));
    if (TTF_Init() != 0) {
        s.error = std::string("cannot start the font renderer (") + TTF_GetError() + ")";
        return;
    }
    for (const FontFace& c : faces) {
        if (std::optional<int> style = usable_style(c)) {
            s.found = true;
            s.font.file = c.file;
            s.font.index = c.index;
            s.font.family = c.family;
            s.font.style = *style;
            s.font.weight = c.weight;
            break;
        }
    }
    TTF_Quit();
    if (!s.found) s.error = std::string("no usable Japanese font: ") + target_missing_font_hint();
}

}  // namespace

bool find_game_font(GameFont& font, std::string& error) {
    static FontSearch search;
    if (!search.done) {
        search_font(search);
        search.done = true;
    }
    if (!search.found) {
        error = search.error;
        return false;
    }
    font = search.font;
    return true;
}

namespace {

// The code points of UTF-8 text; false when it is not UTF-8 (a stray or missing
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
bool code_points(std::string_view text, std::vector<Uint32>& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return false;
        Uint32 c = length == 1 ? lead : lead & (0x7Fu >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3Fu);
        }
        static constexpr Uint32 SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < SMALLEST[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

}  // namespace

bool font_draws(const GameFont& font, std::string_view text) {
    std::vector<Uint32> characters;
    if (!code_points(text, characters)) return false;
    if (TTF_Init() != 0) return false;
    bool all = false;
    if (TTF_Font* face = open_font(font.file, CHECK_SIZE, font.index); face != nullptr) {
        all = std::all_of(characters.begin(), characters.end(),
                          [face](Uint32 c) { return TTF_GlyphIsProvided32(face, c) != 0; });
        TTF_CloseFont(face);
    }
    TTF_Quit();
    return all;
}

bool game_font_draws(std::string_view text) {
    GameFont font;
    std::string error;
    return find_game_font(font, error) && font_draws(font, text);
}

std::size_t Canvas::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    h ^= (static_cast<std::size_t>(k.color) * 0x9E3779B97F4A7C15ULL) + (h << 6) + (h >> 2);
    h ^= static_cast<std::size_t>(k.size) + 0x7F4A7C15ULL + (h << 6) + (h >> 2);
    return h;
}

bool Canvas::open(std::string& error) {
    GameFont font;
    if (!find_game_font(font, error)) return false;
    if (!open(font, error)) return false;
    // The keys' labels are drawn in this font: one it lacks reads as the key's letter.
    set_key_label_font(game_font_draws);
    return true;
}

bool Canvas::open(const GameFont& font, std::string& error) {
    close();
    font_ = font;
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font renderer (") + TTF_GetError() + ")";
        return false;
    }
    picture_ = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_WIDTH, SCREEN_HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    if (picture_ == nullptr) {
        error = std::string("cannot make the picture (") + SDL_GetError() + ")";
        TTF_Quit();
        return false;
    }
    clear();
    return true;
}

void Canvas::close() {
    if (picture_ == nullptr) return;
    for (Entry& e : lru_) SDL_FreeSurface(e.surface);
    lru_.clear();
    index_.clear();
    cached_pixels_ = 0;
    for (auto& [size, font] : fonts_)
        if (font != nullptr) TTF_CloseFont(font);
    fonts_.clear();
    SDL_FreeSurface(picture_);
    picture_ = nullptr;
    TTF_Quit();
}

void Canvas::clear() {
    if (picture_ != nullptr) SDL_FillRect(picture_, nullptr, 0);
}

void Canvas::fill_box(int x1, int y1, int x2, int y2, Color color) {
    if (picture_ == nullptr) return;
    // Clip first: the width of a rectangle far outside the picture may not fit an int.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, SCREEN_WIDTH);
    y2 = std::min(y2, SCREEN_HEIGHT);
    if (x2 <= x1 || y2 <= y1) return;
    const SDL_Rect rect{x1, y1, x2 - x1, y2 - y1};
    SDL_FillRect(picture_, &rect, color & 0xFFFFFF);  // Color is 0xRRGGBB, as the picture
}

TTF_Font* Canvas::font_for(int size) {
    auto it = fonts_.find(size);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = open_font(font_.file, size, font_.index);
    if (font != nullptr) TTF_SetFontStyle(font, font_.style);
    fonts_[size] = font;
    return font;
}

const Canvas::Entry* Canvas::rendered(const char* text, Color color, int size) {
    Key key{text, color, size};
    auto found = index_.find(key);
    if (found != index_.end()) {
        lru_.splice(lru_.begin(), lru_, found->second);
        return &*found->second;
    }
    Entry entry;
    entry.key = key;
    if (TTF_Font* font = font_for(size); font != nullptr && !key.text.empty()) {
        const SDL_Color fg{static_cast<Uint8>(color_red(color)), static_cast<Uint8>(color_green(color)),
                           static_cast<Uint8>(color_blue(color)), 255};
        // Solid: one colour, no anti-aliasing; palette entry 0 is the see-through background.
        if (SDL_Surface* solid = TTF_RenderUTF8_Solid(font, text, fg); solid != nullptr) {
            const SDL_Color bg = solid->format->palette->colors[0];
            entry.surface = SDL_ConvertSurfaceFormat(solid, SDL_PIXELFORMAT_RGB888, 0);
            SDL_FreeSurface(solid);
            if (entry.surface != nullptr) {
                // Run-length encoded with the background as its key: a blit copies only the
                // letters' pixels, row by row.
                SDL_SetColorKey(entry.surface, SDL_TRUE, SDL_MapRGB(entry.surface->format, bg.r, bg.g, bg.b));
                SDL_SetSurfaceRLE(entry.surface, 1);
                SDL_SetSurfaceBlendMode(entry.surface, SDL_BLENDMODE_NONE);
            }
        }
    }
    cached_pixels_ += pixels_of(entry);
    lru_.push_front(std::move(entry));
    index_.emplace(std::move(key), lru_.begin());
    evict_until_within_bounds();
    return &lru_.front();
}

void Canvas::evict_until_within_bounds() {
    // The newest entry (at the front) always stays: it is about to be drawn.
    while (lru_.size() > 1 && (lru_.size() > MAX_CACHED_TEXTS || cached_pixels_ > MAX_CACHED_PIXELS)) {
        Entry& old = lru_.back();
        cached_pixels_ -= pixels_of(old);
        SDL_FreeSurface(old.surface);
        index_.erase(old.key);
        lru_.pop_back();
    }
}

bool Canvas::text_ink(const char* text, int size, int& width, int& height, std::vector<unsigned char>& ink) {
    width = height = 0;
    ink.clear();
    if (picture_ == nullptr || text == nullptr || size < MIN_FONT_SIZE || size > MAX_FONT_SIZE) return false;
    TTF_Font* font = font_for(size);
    if (font == nullptr) return false;
    if (*text == '\0') return true;
    // Solid rendering gives one byte per pixel, 0 where nothing is drawn.
    SDL_Surface* solid = TTF_RenderUTF8_Solid(font, text, SDL_Color{255, 255, 255, 255});
    if (solid == nullptr) return false;
    width = solid->w;
    height = solid->h;
    ink.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const Uint8*>(solid->pixels) + static_cast<std::ptrdiff_t>(y) * solid->pitch;
        std::copy(row, row + width, ink.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    SDL_FreeSurface(solid);
    return true;
}

void Canvas::draw_text(int x, int y, const char* text, Color color, int size) {
    if (picture_ == nullptr || text == nullptr) return;
    if (size < MIN_FONT_SIZE || size > MAX_FONT_SIZE) return;
    // Entirely right of or below the picture: nothing to draw, nothing to render.
    if (x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT) return;
    const Entry* e = rendered(text, color, size);
    if (e->surface == nullptr) return;
    if (static_cast<long long>(x) + e->surface->w <= 0 || static_cast<long long>(y) + e->surface->h <= 0) return;
    SDL_Rect dst{x, y, e->surface->w, e->surface->h};
    SDL_BlitSurface(e->surface, nullptr, picture_, &dst);
}
