// What differs between the systems the SDL platform runs on: where the fonts are found,
// what SDL is told before it starts, and how a failed start reaches the player. Each
// system has one file of these (sdl_target_linux.cpp, ...), and the build picks it.
#pragma once

#include <string>
#include <vector>

// A font face able to draw Japanese, as the system offers it.
struct FontFace {
    std::string file;
    int index = 0;  // the face inside a font collection
    std::string family;
    int weight = 400;        // OpenType scale
    bool preferred = false;  // the game's own face (IPAGothic)
};

// The Japanese faces to try, in any order; the drawing code checks and ranks them.
std::vector<FontFace> target_japanese_faces();
// Whether the faces are opened from the font file read whole into memory, once, rather than
// from the file bit by bit as the font renderer asks: where each read of a file is a call
// out of the game (the page's file system), the thousands of small reads of the first
// texts would otherwise cost the page's thread tens of milliseconds.
bool target_reads_font_whole();
// One line telling the player how to get the font when no face is usable.
const char* target_missing_font_hint();
// SDL hints set before SDL starts.
void target_prepare_sdl();
// What to tell a player whose system has no display for the window, after SDL's reason.
const char* target_no_display_hint();
// Tells the player, where they will see it, why the game cannot go on: one line.
void target_report(const std::string& line);
// Opens a web address in the system's browser (open_url): true once asked for. In the page
// the page opens it in a new tab of its own.
bool target_open_url(const char* url);
// Whether present_frame waits out the rest of a display refresh itself (not where the
// host's frames already come once per refresh and nothing may block: the browser).
bool target_paces_present();
// Whether pump_messages holds the game while the window is in the background (not where
// nothing may block: the browser stops sending frames to a hidden page instead).
bool target_holds_in_background();
// Whether the host shows the picture itself (the page: its canvas holds the 640 x 480
// picture as it is, and the page scales and places it on the screen). The window then has
// no renderer, and each present goes to target_show_picture instead: a picture of rows of
// `pitch` bytes of 0x00RRGGBB; false if it could not be shown. Only called where
// target_shows_picture is true.
bool target_shows_picture();
bool target_show_picture(const void* picture, int pitch);
// Where the host's frames carry a time of their own (the browser's animation frames), the
// time of the frame being run, in milliseconds: the clock now_ms reads there, so that two
// frames a display refresh apart are always that far apart, however late each one runs.
// False where now_ms reads the system's clock.
bool target_frame_time_ms(double& ms);
// The player's preferred languages, most preferred first, as the system keeps them (locale
// or language names); empty where the host says it itself (the page passes --lang).
std::vector<std::string> target_preferred_languages();
// Whether SDL knows the labels of the player's keyboard layout (not in the browser, where
// the page tells them instead).
bool target_knows_key_labels();
// Whether the key at `scancode` last went down from the page's touch buttons (which the
// page hands the game as keys), rather than from the keyboard: never outside the page.
bool target_key_from_touch(int scancode);
