// The records' folder on the system's own disk (Linux, Windows, and the page's in-memory file
// system, which the page copies to and from its store): POSIX file calls, a temporary file
// made with O_EXCL, flushed to the disk, then renamed to its new name.
#include "platform/record_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#endif

#include "platform/record_files_target.h"

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
// On Windows this flag stops the C library from translating line endings; where it does not exist,
// 0 leaves the open flags unchanged.
#define O_BINARY 0
#endif

namespace fs = std::filesystem;

namespace {

// Shared by temporary_name and record_files_list, so a file left behind by an interrupted write is
// never listed as a record.
constexpr const char* TEMPORARY_PREFIX = ".writing-";
constexpr int SET_ASIDE_TRIES = 1000;

struct Folder {
    bool ready = false;
    fs::path path;
};

// Built on first use, so it does not depend on the order in which other files' globals are
// initialised.
Folder& folder() {
    static Folder state;
    return state;
}

std::string reason(int error) { return std::strerror(error); }

bool flush_to_disk(int fd) {
#ifdef _WIN32
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

// Makes a rename inside the folder last through a power cut (where the system allows it).
void flush_folder() {
#ifndef _WIN32
    const int fd = ::open(folder().path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#endif
}

// A write may take fewer bytes than asked, so the loop carries on from `done`; a signal's
// interruption is retried, and an empty text succeeds without writing.
bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const auto n = ::write(fd, text.data() + done, static_cast<unsigned>(text.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string temporary_name() {
    std::random_device random;
    char name[64];
    // The prefix and two 8-digit hex numbers make 25 characters, well within the buffer.
    std::snprintf(name, sizeof name, "%s%08x%08x", TEMPORARY_PREFIX, static_cast<unsigned>(random()),
                  static_cast<unsigned>(random()));
    return name;
}

}  // namespace

bool record_files_open(const std::string& path, std::string& error) {
    Folder& f = folder();
    // Cleared first, so a failed reopening leaves the folder not ready even if an earlier one
    // succeeded.
    f.ready = false;
    f.path = fs::path(path);
    std::error_code ec;
    fs::create_directories(f.path, ec);
    // This check decides, not the result of create_directories: a folder that was already there is
    // a success.
    if (!fs::is_directory(f.path, ec)) {
        error = "cannot make the folder " + path + (ec ? ": " + ec.message() : "");
        return false;
    }
    f.ready = true;
    return true;
}

bool record_files_ready() { return folder().ready; }

std::string record_file_path(const std::string& name) { return (folder().path / name).string(); }

bool record_files_list(std::vector<std::string>& names, std::string& error) {
    names.clear();
    std::error_code ec;
    // An error in opening or advancing ends the loop and is reported below it; `names` may then
    // hold part of the list.
    for (fs::directory_iterator it(folder().path, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(TEMPORARY_PREFIX, 0) == 0) continue;
        if (it->is_regular_file(ec)) names.push_back(name);
    }
    if (ec) {
        error = "cannot read the folder " + folder().path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool record_file_read(const std::string& name, std::string& text, std::string& error) {
    text.clear();
    const int fd = ::open(record_file_path(name).c_str(), O_RDONLY | O_CLOEXEC | O_BINARY);
    if (fd < 0) {
        error = reason(errno);
        return false;
    }
    char buffer[8192];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = reason(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // Appended by count, so zero bytes in the file are kept.
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool record_file_write(const std::string& name, const std::string& text, std::string& error) {
    const std::string final_path = record_file_path(name);
    std::error_code ec;
    // A record is never overwritten: on POSIX systems the rename below would silently replace an
    // existing file.
    if (fs::exists(final_path, ec)) {
        error = final_path + " exists already";
        return false;
    }
    const std::string temporary = record_file_path(temporary_name());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_BINARY, 0666);
    if (fd < 0) {
        error = "cannot write in " + folder().path.string() + ": " + reason(errno);
        return false;
    }
    bool written = write_all(fd, text);
    // Saved at once, because the close and remove that follow may change errno.
    int failure = errno;
    if (written && !flush_to_disk(fd)) {
        written = false;
        failure = errno;
    }
    // The file is closed whatever happened before, but a close error is reported only when nothing
    // failed earlier.
    if (::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    // The final name appears only after the whole text is written, flushed and closed, so a reader
    // never finds half a record under it.
    if (written && std::rename(temporary.c_str(), final_path.c_str()) != 0) {
        written = false;
        failure = errno;
    }
    if (!written) {
        std::remove(temporary.c_str());
        error = "cannot write " + final_path + ": " + reason(failure);
        return false;
    }
    flush_folder();
    record_files_changed(name);
    return true;
}

bool record_file_remove(const std::string& name) {
    if (std::remove(record_file_path(name).c_str()) != 0) return false;
    record_files_changed(name);
    return true;
}

// Returns the full new path, or an empty string on failure. For "a" it tries "a.unreadable", then
// "a.unreadable-2", up to "a.unreadable-1000", taking the first free name.
std::string record_file_set_aside(const std::string& name) {
    std::error_code ec;
    for (int n = 1; n <= SET_ASIDE_TRIES; ++n) {
        const std::string aside = name + ".unreadable" + (n == 1 ? "" : "-" + std::to_string(n));
        const std::string path = record_file_path(aside);
        if (fs::exists(path, ec)) continue;
        if (std::rename(record_file_path(name).c_str(), path.c_str()) != 0) return "";
        // Both names are reported, since one file has gone and another has appeared.
        record_files_changed(name);
        record_files_changed(aside);
        return path;
    }
    return "";
}
