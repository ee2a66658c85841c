// Serving the page's folder: the path is resolved and must stay inside the folder (no "..",
// no link that leads out), and only plain files are sent. The game's code, the scripts and the
// font go compressed: the build's brotli and gzip copies when they are of this very file
// (checked against its hash), else gzip made here once per version of the file.
#include "board/page_files.h"

#include "board/proof.h"

#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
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

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// Whether an Accept-Encoding header takes `coding` (named, in any case, and not with q=0).
bool accepts(std::string_view header, std::string_view coding) {
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view part = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        const std::size_t semi = part.find(';');
        if (!same_letters(trimmed(part.substr(0, semi)), coding)) continue;
        if (semi == std::string_view::npos) return true;
        const std::string_view params = trimmed(part.substr(semi + 1));
        if (!params.starts_with("q=") && !params.starts_with("Q=")) return true;
        return std::strtod(std::string(params.substr(2)).c_str(), nullptr) > 0;
    }
    return false;
}

// Whether an If-None-Match header (a list of tags) names `etag`.
bool names_tag(std::string_view header, std::string_view etag) {
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        if (trimmed(header.substr(0, comma)) == etag) return true;
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    }
    return false;
}

std::string whole_file(const std::string& path, bool& read) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    read = static_cast<bool>(in);
    return read ? content.str() : std::string();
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

// Each file's compressed bodies, found or made once per version of the file (its ETag).
struct Packed {
    std::string etag;
    std::string br;  // empty: no copy of this version
    std::string gz;
};
std::mutex packed_mutex;
std::map<std::string, std::shared_ptr<const Packed>> packed_files;  // by file

std::shared_ptr<const Packed> packed_of(const std::string& file, const std::string& etag, const std::string& body,
                                        const std::string& compressed_root) {
    std::lock_guard lock(packed_mutex);
    std::shared_ptr<const Packed>& known = packed_files[file];
    if (known != nullptr && known->etag == etag) return known;
    auto kept = std::make_shared<Packed>(Packed{etag, {}, {}});
    if (!compressed_root.empty()) {
        const std::string name = compressed_root + "/" + file.substr(file.rfind('/') + 1);
        bool has_hash = false, has_br = false, has_gz = false;
        const std::string hash = whole_file(name + ".sha256", has_hash);
        std::string br = whole_file(name + ".br", has_br);
        std::string gz = whole_file(name + ".gz", has_gz);
        if (has_hash && has_br && has_gz && hash == sha256_hex(body)) {
            kept->br = std::move(br);
            kept->gz = std::move(gz);
        }
    }
    if (kept->gz.empty()) kept->gz = gzip(body);
    known = kept;
    return known;
}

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

PageReply page_file(const std::string& root, const std::string& compressed_root, std::string_view path,
                    std::string_view if_none_match, std::string_view accept_encoding) {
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
    const std::string tag = to_base36(static_cast<unsigned long long>(info.st_size)) + "-" +
                            to_base36(static_cast<unsigned long long>(mtime_ms));
    bool read = false;
    std::string body = whole_file(file, read);
    if (!read) return not_found();

    // Brotli only from the build's copy; gzip from it or made here.
    const bool compressible = type != nullptr && type->compressed;
    const bool brotli = compressible && accepts(accept_encoding, "br");
    const bool gzip_too = compressible && accepts(accept_encoding, "gzip");
    const std::shared_ptr<const Packed> packed = brotli || gzip_too ? packed_of(file, tag, body, compressed_root) : nullptr;
    if (brotli && !packed->br.empty()) {
        reply.encoding = "br";
    } else if (gzip_too && !packed->gz.empty()) {
        reply.encoding = "gzip";
    }
    // Each encoding its own tag: a cache must not take one for the other.
    reply.etag = "\"" + tag + (reply.encoding == "br" ? "-br" : reply.encoding == "gzip" ? "-gz" : "") + "\"";
    if (names_tag(if_none_match, reply.etag)) {
        reply.status = 304;
        return reply;
    }
    reply.status = 200;
    reply.body = reply.encoding == "br" ? packed->br : reply.encoding == "gzip" ? packed->gz : std::move(body);
    return reply;
}
