// Proving a run: whatever a player sends (a tgr1: code, a link holding one, or a script's
// text) read as the replay tool reads it, replayed from a fresh game as the game itself
// checks a kept run, and cut at the pass that reaches the goal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/store.h"
#include "session/script.h"

// What a proof costs at most: a run's unpacked script text and its passes (an hour of play).
constexpr std::size_t PROOF_MAX_TEXT = 1 << 20;
constexpr std::uint64_t PROOF_MAX_PASSES = 60ull * 60 * 60;

enum class ProofFault {
    None,
    Damaged,  // not a code nor a script, or a damaged code
    TooBig,   // over PROOF_MAX_TEXT unpacked, or over PROOF_MAX_PASSES passes
    NoGoal,   // a sound run that reaches no goal
};

struct Proof {
    ProofFault fault = ProofFault::None;
    std::string reason;      // the fault in one sentence, in English (the reader's own words)
    Script run;              // the cut run
    std::string plain_text;  // its plain script text, as its code carries it
    std::string code;        // its tgr1: code
    std::string run_hash;    // SHA-256 (hex) of plain_text
    EntryFigures figures;
};

// Proves a run on the calling thread. Safe on several threads at once: the game and the
// headless platform keep their state per thread.
Proof prove_run(std::string_view run);

// SHA-256 of `bytes`, in lower-case hex.
std::string sha256_hex(std::string_view bytes);
