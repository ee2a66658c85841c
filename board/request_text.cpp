// Unescaping a request's texts over the HTTP library's own unescaping.
#include "board/request_text.h"

#include <microhttpd.h>

#include <cstring>

std::size_t unescape_request_text(char* text) {
    const std::size_t length = MHD_http_unescape(text);
    if (std::strlen(text) == length) return length;
    std::strcpy(text, "?");  // no route and no file: 404; never longer than the "%00" it replaces
    return 1;
}
