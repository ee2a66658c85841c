// Proving a run, exactly as the game checks a kept run (check_run): a fresh game, the
// script's passes, the figures as that replay leaves them; what follows the goal is dropped.
#include "board/proof.h"

#include <nettle/sha2.h>

#include "records/records.h"
#include "session/run_code.h"
#include "shell/keeper.h"

// Gives 64 lower-case hex digits. The length is passed along with the pointer, so zero bytes
// inside `bytes` are hashed like the rest.
std::string sha256_hex(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * sizeof digest);
    for (const std::uint8_t byte : digest) {
        // The high half comes first: byte 0xA7 adds "a" and then "7".
        hex += HEX[byte >> 4];
        hex += HEX[byte & 0xF];
    }
    return hex;
}

namespace {

Proof refused(ProofFault fault, std::string reason) {
    Proof proof;
    proof.fault = fault;
    proof.reason = std::move(reason);
    return proof;
}

// The first `passes` passes of `script`.
Script cut_after(const Script& script, std::uint64_t passes) {
    // Spends `passes` line by line: counts of 5 and 4 cut at 7 become 5 and 2.
    Script cut;
    for (const ScriptLine& line : script.lines) {
        if (passes == 0) break;
        ScriptLine kept = line;
        // The cast loses nothing, because `passes` is smaller than `kept.count` here.
        if (kept.count > passes) kept.count = static_cast<std::uint32_t>(passes);
        passes -= kept.count;
        if (kept.count != 0) cut.lines.push_back(kept);
    }
    return cut;
}

// The code reader's own sentences for a run over its limits.
bool over_limits(const std::string& reason) {
    // Matches on wording, so these openings must stay in step with the reader's sentences;
    // otherwise an oversized run is reported as Damaged instead of TooBig.
    return reason.starts_with("this run code is too big") || reason.starts_with("this run is longer");
}

}  // namespace

Proof prove_run(std::string_view run) {
    Script script;
    if (looks_like_run_code(run)) {
        std::string text;
        std::string error;
        if (!decode_run_code(run, text, error, &script))
            return refused(over_limits(error) ? ProofFault::TooBig : ProofFault::Damaged, error);
    } else {
        // Checked before parsing, so an oversized text costs no parse.
        if (run.size() > PROOF_MAX_TEXT) return refused(ProofFault::TooBig, "the run's script is over 1 MiB");
        ScriptError error;
        if (!parse_script(run, script, error))
            return refused(ProofFault::Damaged,
                           "the run is neither a run code nor a script: line " + std::to_string(error.line) + ": " +
                               error.message);
    }
    // Covers both input forms and comes before the replay, which bounds how long `check_run` can
    // work. 216000 passes over 3600 seconds is 60 a second.
    if (script.passes() > PROOF_MAX_PASSES)
        return refused(ProofFault::TooBig, "the run is longer than an hour of play (216000 passes)");

    RunFigures figures;
    if (!check_run(script, figures)) return refused(ProofFault::NoGoal, "the run reaches no goal");

    Proof proof;
    // The text, code and hash below all come from this cut script, so input after the goal changes
    // none of them.
    proof.run = cut_after(script, figures.passes);
    proof.plain_text = plain_script_text(proof.run);
    std::string error;
    proof.code = run_code(proof.run, &error);
    // An empty code means the encoder failed, and `error` holds its reason.
    if (proof.code.empty()) return refused(ProofFault::TooBig, error);
    // Hashes the script text, not the code, so the same script lines give one hash whichever form
    // was sent.
    proof.run_hash = sha256_hex(proof.plain_text);
    proof.figures.goal_id = figures.goal_id;
    proof.figures.goal_score = figures.goal_score;
    proof.figures.continues = figures.continues;
    proof.figures.play_frames = figures.play_frames;
    proof.figures.total_score = figures.total_score;
    proof.figures.passes = static_cast<std::int64_t>(figures.passes);
    return proof;
}
