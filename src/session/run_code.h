// A run as a short text code, to paste or send as a link, and back: the run's script,
// written out plainly, packed with raw deflate, checked with a CRC-32 and spelt in
// base64url behind a prefix that names the code's version. No game code, no platform.
//
// The code, in full:
//
//   "tgr1:" + base64url, without padding, of:
//       raw deflate (no zlib or gzip header) of the run's plain script text
//       + CRC-32 of that text, 4 bytes, least significant first
//
// The plain script text is what append_script_line writes for each line of the run,
// neighbouring lines with the same keys joined: no comments, so a code carries the passes
// and nothing else, and the same run always makes the same code.
//
// "tgr" and a version number, then ':': a colon cannot be in a file name on Windows and
// is rare on Linux, and wherever the game or the replay tool takes a script file, an
// argument that begins this way (or holds "#run=", a whole link) is always read as a code
// first. A file named so is still reached as ./NAME. A higher version than this game knows
// is refused as coming from a newer game.
//
// A link is the page's address, then "#run=" and the code; decoding skips anything up to
// and including "#run=", and blanks around the code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "session/script.h"

constexpr std::string_view RUN_CODE_PREFIX = "tgr1:";
constexpr std::string_view RUN_LINK_MARK = "#run=";
// A code unpacks to at most MAX_RUN_TEXT of script text, asking for at most MAX_RUN_PASSES.

// The plain script text of a run, as a code carries it.
std::string plain_script_text(const Script& script);

// The code of a run. Empty when it cannot travel as one (longer than the limits of a run);
// then `error`, when given, says why in one sentence.
std::string run_code(const Script& script, std::string* error = nullptr);
// The same from a script's text, as --record writes it and the records keep it. Empty
// when the text is not a script or the run is over the limits; `error` says why.
std::string run_code(std::string_view script_text, std::string* error = nullptr);

// Reads a code or a whole link back into the run's plain script text, parsed into
// `script` as well when given. On failure returns false and `error` says in one sentence
// what is wrong (damaged, cut short, altered, from a newer game, too big, not a run).
bool decode_run_code(std::string_view code_or_link, std::string& script_text, std::string& error,
                     Script* script = nullptr);

// Whether a command-line argument is to be read as a code (or a link) rather than a file.
bool looks_like_run_code(std::string_view arg);

// What --watch and the replay tool do with their SCRIPT argument: a code or a link is
// decoded, anything else is read as a file ("-" = standard input) and parsed. On failure
// `error` is the whole one-line message, naming the file and line or the code's fault.
bool read_run_argument(const std::string& arg, Script& script, std::string& error);
