// The page's files from the board's own address, as the page's own server gives them: their
// types, no-cache with an ETag (an unchanged file costs a 304), gzip where accepted; never a
// file outside the page's folder, whatever the path says.
#pragma once

#include <string>
#include <string_view>

struct PageReply {
    int status = 404;
    std::string body;
    std::string type = "text/plain; charset=utf-8";
    std::string etag;
    bool gzipped = false;
};

// `root` is the page's folder, already resolved (realpath). `path` is the request's path,
// already unescaped; `has_nul` when the unescaped path held a NUL.
PageReply page_file(const std::string& root, std::string_view path, std::string_view if_none_match,
                    std::string_view accept_encoding);
