// The records' folder on the system's own disk (Linux, Windows, and the page's in-memory file
// system, which the page copies to and from its store): POSIX file calls, a temporary file
// made with O_EXCL, flushed to the disk, then renamed to its new name. (Plain POSIX calls
// rather than std::filesystem, which would weigh more than the game in the Windows programs.)
#include "files/record_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#ifdef _WIN32
#include <io.h>
#endif

#include "files/record_files_target.h"

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

constexpr const char* TEMPORARY_PREFIX = ".writing-";
constexpr int SET_ASIDE_TRIES = 1000;
// A temporary file this old was left by a copy of the game killed while writing: no write
// takes that long, so it is swept when the folder is opened. A younger one may be a second
// copy's write under way, and is left alone.
constexpr std::time_t LEFT_BEHIND_SECONDS = 24 * 60 * 60;

struct Folder {
    bool ready = false;
    std::string path;
};

Folder& folder() {
    static Folder state;
    return state;
}

std::string reason(int error) { return std::strerror(error); }

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int make_folder(const std::string& path) {
#ifdef _WIN32
    return ::mkdir(path.c_str());
#else
    return ::mkdir(path.c_str(), 0777);
#endif
}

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
    std::snprintf(name, sizeof name, "%s%08x%08x", TEMPORARY_PREFIX, static_cast<unsigned>(random()),
                  static_cast<unsigned>(random()));
    return name;
}

// Removes the temporary files a kill during a write left behind (older than a day).
void sweep_left_behind() {
    DIR* dir = ::opendir(folder().path.c_str());
    if (dir == nullptr) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(TEMPORARY_PREFIX, 0) != 0) continue;
        const std::string path = record_file_path(name);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (info.st_mtime <= now && now - info.st_mtime > LEFT_BEHIND_SECONDS) std::remove(path.c_str());
    }
    ::closedir(dir);
}

}  // namespace

bool record_files_open(const std::string& path, std::string& error) {
    Folder& f = folder();
    f.ready = false;
    f.path = path;
    while (f.path.size() > 1 && (f.path.back() == '/' || f.path.back() == '\\')) f.path.pop_back();
    if (!is_folder(f.path) && make_folder(f.path) != 0 && !is_folder(f.path)) {
        error = "cannot make the folder " + path + ": " + reason(errno);
        return false;
    }
    f.ready = true;
    sweep_left_behind();
    return true;
}

bool record_files_ready() { return folder().ready; }

std::string record_file_path(const std::string& name) { return folder().path + "/" + name; }

bool record_files_list(std::vector<std::string>& names, std::string& error) {
    names.clear();
    DIR* dir = ::opendir(folder().path.c_str());
    if (dir == nullptr) {
        error = "cannot read the folder " + folder().path + ": " + reason(errno);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(TEMPORARY_PREFIX, 0) == 0) continue;
        if (is_file(record_file_path(name))) names.push_back(name);
    }
    ::closedir(dir);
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
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool record_file_write(const std::string& name, const std::string& text, std::string& error) {
    const std::string final_path = record_file_path(name);
    if (exists(final_path)) {
        error = final_path + " exists already";
        return false;
    }
    const std::string temporary = record_file_path(temporary_name());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_BINARY, 0666);
    if (fd < 0) {
        error = "cannot write in " + folder().path + ": " + reason(errno);
        return false;
    }
    bool written = write_all(fd, text);
    int failure = errno;
    if (written && !flush_to_disk(fd)) {
        written = false;
        failure = errno;
    }
    if (::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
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

std::string record_file_set_aside(const std::string& name) {
    for (int n = 1; n <= SET_ASIDE_TRIES; ++n) {
        std::string aside = name + ".unreadable";
        if (n > 1) {
            aside += '-';
            aside += std::to_string(n);
        }
        const std::string path = record_file_path(aside);
        if (exists(path)) continue;
        if (std::rename(record_file_path(name).c_str(), path.c_str()) != 0) return "";
        record_files_changed(name);
        record_files_changed(aside);
        return path;
    }
    return "";
}
