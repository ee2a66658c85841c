// A board's address, as the player or the build gives it, and its page's address for a run.
#include "shell/board_link.h"

#include <cstdio>

namespace {

bool starts_with_scheme(std::string_view url, std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    // Only the address is lowered, so the scheme must be passed in lower case; an address typed
    // with HTTPS in capitals then matches.
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] - 'A' + 'a') : url[i];
        if (c != scheme[i]) return false;
    }
    return true;
}

// The characters a run code is spelt in (base64url and the prefix's colon): no escaping.
bool travels_as_is(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':';
}

}  // namespace

std::string board_url_problem(std::string_view url) {
    std::string_view rest;
    if (starts_with_scheme(url, "https://")) {
        rest = url.substr(8);
    } else if (starts_with_scheme(url, "http://")) {
        rest = url.substr(7);
    } else {
        return "a board's address begins with http:// or https://";
    }
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F)
            return "a board's address has no spaces or control characters, and only ASCII (%XX for the rest)";
        if (c == '?' || c == '#') return "a board's address has no query (?) or fragment (#)";
    }
    // What follows the scheme must open with the host, so a bare scheme, or one followed by a
    // third slash, is refused.
    if (rest.empty() || rest.front() == '/') return "a board's address names a host";
    return "";
}

std::string board_page_address(std::string_view board, std::string_view code, int goal_id) {
    while (!board.empty() && board.back() == '/') board.remove_suffix(1);
    std::string address(board);
    address += "/#send=";
    // An & or # in the code is escaped here, so it cannot end the code early or be taken for the
    // start of the goal field.
    for (const char c : code) {
        if (travels_as_is(c)) {
            address += c;
            continue;
        }
        // Room for the percent sign, two hex digits and the closing zero. The cast to unsigned
        // char keeps a byte such as C3 from being widened as a negative number and printed with
        // more digits than fit. A plus sign becomes %2B.
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
        address += escaped;
    }
    address += "&goal=" + std::to_string(goal_id);
    return address;
}
