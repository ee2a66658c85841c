// Writing the recording: POSIX file calls, so that an existing file is never taken by a
// race (O_EXCL) and a failed write can be cut back to the last whole line.
#include "session/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "version.h"

#ifndef O_CLOEXEC
#define O_CLOEXEC 0  // where there is no such flag, no program is started from the game anyway
#endif

namespace {

std::string reason(int error) { return std::strerror(error); }

}  // namespace

ScriptRecorder::~ScriptRecorder() { close(); }

bool ScriptRecorder::open(const std::string& path, bool replace, std::string& error) {
    close();
    path_ = path;
    replace_ = replace;
    failure_.clear();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created_ = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST) {
        if (!replace) {
            error = "it already exists (--force replaces it)";
            return false;
        }
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd_ < 0) {
        error = "cannot create it: " + reason(errno);
        return false;
    }
    struct stat info {};
    // A file of its own is emptied and cut back to whole lines; a device or a pipe is not.
    regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    started_ = false;
    pending_ = ScriptLine{0, 0};
    buffer_.clear();
    written_ = 0;
    return true;
}

void ScriptRecorder::add_pass(ScriptKeys keys, std::int64_t now_ms) {
    if (fd_ < 0) return;
    if (!started_) {
        started_ = true;
        last_write_ms_ = now_ms;
        // The file is emptied only now that a game is played into it.
        if (replace_ && !created_ && regular_ && ::ftruncate(fd_, 0) != 0) {
            failure_ = "cannot write the recording '" + path_ + "': " + reason(errno);
            close();
            return;
        }
        buffer_ = std::string("# Recorded by tegularis ") + TEGULARIS_VERSION + ": one pass per line; `tegularis-replay " +
                  "FILE` plays it again.\n";
    }
    const ScriptLine pass{1, keys};
    if (pending_.count == 0 || !join_passes(pending_, pass)) {
        end_pending_line();
        pending_ = pass;
    }
    if (now_ms - last_write_ms_ >= FLUSH_EVERY_MS) write_out(now_ms);
}

void ScriptRecorder::flush(std::int64_t now_ms) {
    if (fd_ >= 0 && started_) write_out(now_ms);
}

void ScriptRecorder::end_pending_line() {
    if (pending_.count == 0) return;
    append_script_line(buffer_, pending_);
    pending_ = ScriptLine{0, 0};
}

void ScriptRecorder::write_out(std::int64_t now_ms) {
    last_write_ms_ = now_ms;
    end_pending_line();
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const int error = n < 0 ? errno : ENOSPC;
        failure_ = "cannot write the recording '" + path_ + "': " + reason(error);
        // A line cut short could read as other keys: the file keeps whole lines only.
        const std::size_t line_end = buffer_.rfind('\n', done == 0 ? 0 : done - 1);
        const std::size_t whole = done == 0 || line_end == std::string::npos ? 0 : line_end + 1;
        if (regular_ && ::ftruncate(fd_, static_cast<off_t>(written_ + whole)) != 0) {
            // Nothing more can be done for it; the failure is already reported.
        }
        ::close(fd_);
        fd_ = -1;
        buffer_.clear();
        return;
    }
    written_ += buffer_.size();
    buffer_.clear();
}

void ScriptRecorder::close() {
    if (fd_ < 0) return;
    if (started_) {
        write_out(last_write_ms_);
    } else if (created_) {
        ::unlink(path_.c_str());
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}
