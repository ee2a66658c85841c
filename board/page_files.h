// The page's files from the board's own address, as the page's own server (web/serve.mjs)
// gives them: their types, no-cache with an ETag per encoding (an unchanged file costs a
// 304), brotli or gzip where accepted; never a file outside the page's folder.
#pragma once

#include <string>
#include <string_view>

struct PageReply {
    int status = 404;
    std::string body;
    std::string type = "text/plain; charset=utf-8";
    std::string etag;
    std::string encoding;  // "br", "gzip", or empty: as it is
};

// `root` is the page's folder, already resolved (realpath); `compressed_root` the folder of
// its brotli and gzip copies made at build time (FILE.br, FILE.gz and FILE.sha256, the hash of
// the file they were made from), resolved, or empty. `path` is the request's path, unescaped.
PageReply page_file(const std::string& root, const std::string& compressed_root, std::string_view path,
                    std::string_view if_none_match, std::string_view accept_encoding);
