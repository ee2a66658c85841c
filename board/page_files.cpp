// Serving the page's folder: the path is resolved and must stay inside the folder (no "..",
// no link that leads out), and only plain files are sent.
#include "board/page_files.h"

#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace {

struct Type {
    const char* extension;
    const char* type;
    bool compressed;
};

constexpr Type TYPES[] = {
    {".html", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".mjs", "text/javascript; charset=utf-8", true},
    {".wasm", "application/wasm", true},
    {".ttf", "font/ttf", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".png", "image/png", false},
    {".svg", "image/svg+xml", true},
    {".webmanifest", "application/manifest+json", true},
    {".json", "application/json", true},
};

const Type* type_of(std::string_view file) {
    for (const Type& t : TYPES) {
        if (file.ends_with(t.extension)) return &t;
    }
    return nullptr;
}

bool accepts(std::string_view header, std::string_view coding) {
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view part = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        const std::size_t semi = part.find(';');
        std::string_view name = part.substr(0, semi);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name != coding) continue;
        if (semi == std::string_view::npos) return true;
        const std::string_view params = part.substr(semi + 1);
        const std::size_t q = params.find("q=");
        return q == std::string_view::npos || std::strtod(std::string(params.substr(q + 2)).c_str(), nullptr) > 0;
    }
    return false;
}

std::string gzip(const std::string& body) {
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&stream, static_cast<uLong>(body.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : std::string();
}

// Each file's gzip, made once per version of the file.
std::mutex gzip_mutex;
std::map<std::string, std::pair<std::string, std::string>> gzipped;  // file -> (etag, body)

PageReply not_found() {
    PageReply reply;
    reply.body = "not found\n";
    return reply;
}

std::string to_base36(unsigned long long n) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
        n /= 36;
    } while (n != 0);
    return digits;
}

}  // namespace

PageReply page_file(const std::string& root, std::string_view path, std::string_view if_none_match,
                    std::string_view accept_encoding) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return not_found();
    std::string wanted(path);
    if (wanted.back() == '/') wanted += "index.html";
    // No part of the path may climb out; the resolved file must still lie inside the root
    // (a link inside the folder that leads out is refused too).
    if (wanted.find("/../") != std::string::npos || wanted.ends_with("/..")) return not_found();
    const std::string joined = root + wanted;
    char resolved[PATH_MAX];
    if (realpath(joined.c_str(), resolved) == nullptr) return not_found();
    const std::string file = resolved;
    if (!file.starts_with(root + "/")) return not_found();
    struct stat info {};
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return not_found();

    PageReply reply;
    const Type* type = type_of(file);
    reply.type = type != nullptr ? type->type : "application/octet-stream";
    const long long mtime_ms = static_cast<long long>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    reply.etag = "\"" + to_base36(static_cast<unsigned long long>(info.st_size)) + "-" +
                 to_base36(static_cast<unsigned long long>(mtime_ms)) + "\"";
    if (if_none_match == reply.etag) {
        reply.status = 304;
        return reply;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in) return not_found();
    reply.body = content.str();
    reply.status = 200;
    if (type != nullptr && type->compressed && accepts(accept_encoding, "gzip")) {
        std::lock_guard lock(gzip_mutex);
        auto& kept = gzipped[file];
        if (kept.first != reply.etag) kept = {reply.etag, gzip(reply.body)};
        if (!kept.second.empty()) {
            reply.body = kept.second;
            reply.gzipped = true;
        }
    }
    return reply;
}
