// The languages the game's texts are drawn in. The game's code draws its Japanese texts;
// the platforms hand each one through here at the drawing call, which gives back the text
// in the chosen language from a catalogue compiled into the program (po/LANG.po). The
// language is chosen once at start (the page may switch it later); Japanese, the game's
// own, needs no catalogue and draws every text exactly as the game has it.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

#include "texts/prompt_texts.h"

// The language the game's texts are written in.
constexpr const char* GAME_LANGUAGE = "ja";

// The languages there are, "ja" first, then each catalogue's: "ja, en".
std::string language_names();
// Draws the texts in the language `code` ("ja", "en", ...) from now on. False, with
// nothing changed, when there is no such language.
bool set_text_language(std::string_view code);
// The code of the language the texts are drawn in.
const char* text_language();

// The language to draw in for the system's preferred languages, most preferred first
// ("ja_JP.UTF-8", "en-GB", "de", "C", ...): the first that is Japanese or has a catalogue
// ("C" and "POSIX" count as English); English when none is.
std::string choose_language(const std::vector<std::string>& preferred);
// The preferred languages in a POSIX environment, in the order gettext reads them: each
// of LANGUAGE's colon-separated entries, then the locale's own (the first of LC_ALL,
// LC_MESSAGES and LANG that is set). `getenv` is passed in so that the checks can use
// their own environment.
std::vector<std::string> environment_languages(const char* (*getenv)(const char* name));

// Where a translation names one of the letter keys the game reads by their place on the
// keyboard, it writes {Z}, {X} or {G}; the drawn text shows the label the player's own
// layout prints on that key (W on AZERTY's Z, say). `place` is 'Z', 'X' or 'G'; an empty
// or unusable label goes back to the letter itself.
void set_key_label(char place, std::string_view label);
// Whether the game's font has a glyph for every character of a label: set by the drawing
// once it has found the font (null: every label is drawable). A label the font cannot
// draw is shown as the key's letter ("Z"), never as empty boxes; the labels already set
// are checked again when this changes.
void set_key_label_font(bool (*drawable)(std::string_view label));

// The device whose controls the texts name (PromptDevice, prompt_texts.h). The platform
// sets the device that last gave input the game reads; the keyboard until then, and always
// where nothing says otherwise (the replay tool, the checks, --shot).
void set_prompt_device(PromptDevice device);
PromptDevice prompt_device();

// The text to draw for the game's `text` in the chosen language, naming the controls of
// the device in use (prompt_texts.h): in Japanese the text itself or its device's
// variant; the same when the catalogue lacks it.
std::string localised_text(const char* text);
// The same for a printf-style format and its arguments: the format is looked up, then
// expanded (into at most 2047 bytes, as the game's formatted texts always were).
std::string localised_format(const char* format, va_list args);

// For the checks of the catalogues: while `log` is set, every text looked up at a drawing
// call (in a language other than Japanese) adds its key and whether the catalogue had it.
struct TextLookup {
    std::string key;
    bool found = false;
};
void log_text_lookups(std::vector<TextLookup>* log);
// Whether two printf-style formats take the same arguments in the same order.
bool same_conversions(const char* a, const char* b);
// For the checks of the catalogues: the translation of `key` in the language `code`, or
// null when that catalogue has no entry for it (or there is no such catalogue).
const char* catalogue_entry(std::string_view code, const char* key);
// Every key of the language `code`'s catalogue, in the catalogue's order (none for "ja").
std::vector<std::string> catalogue_keys(std::string_view code);
