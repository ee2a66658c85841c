// The recording of a game (--record): each pass's keys appended to a replay script as play
// goes, repeated passes counted on one line, written out at least once a second and
// whenever asked (a scene change), so a crash or a kill loses at most the last second.
#pragma once

#include <cstdint>
#include <string>

#include "session/script.h"

class ScriptRecorder {
public:
    ScriptRecorder() = default;
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;
    ~ScriptRecorder();

    // Makes sure FILE can be written: creates it, or with `replace` opens an existing one
    // (emptied only when the first pass is written). False with the reason in one line when
    // it exists (without `replace`) or cannot be created.
    bool open(const std::string& path, bool replace, std::string& error);
    bool is_open() const { return fd_ >= 0; }

    // One pass holding `keys`, at `now_ms` on a monotonic clock: written out once a second
    // has passed since the last write.
    void add_pass(ScriptKeys keys, std::int64_t now_ms);
    // Writes out every pass so far (the script stays valid: the pending line is ended).
    void flush(std::int64_t now_ms);
    // Writes what is left and closes the file. A recording that never started a pass, in a
    // file it created itself, is removed again.
    void close();

    // The first write failure, in one line (empty while all is well). After a failure the
    // recording stops; the file keeps every whole line written before it.
    const std::string& failure() const { return failure_; }

private:
    static constexpr std::int64_t FLUSH_EVERY_MS = 1000;

    void end_pending_line();
    void write_out(std::int64_t now_ms);

    std::string path_;
    int fd_ = -1;
    bool created_ = false;  // the file did not exist before
    bool started_ = false;  // the file has been emptied and has its header
    bool replace_ = false;
    bool regular_ = false;  // a file of its own, not a device or a pipe
    ScriptLine pending_{0, 0};  // the passes of the current line, not yet in `buffer_`
    std::string buffer_;        // whole lines waiting to be written
    std::uint64_t written_ = 0;  // bytes of whole lines in the file
    std::int64_t last_write_ms_ = 0;
    std::string failure_;
};
