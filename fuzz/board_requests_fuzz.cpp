// libFuzzer target for the board's requests, without HTTP: the input is sent as a submission's
// body, read as a player's name, and asked as a request line (a method, then a path and query
// unescaped as the server unescapes them). Every answer is exactly one, never a 500 for what
// a client sends, JSON with one printable sentence when it refuses; a name read once reads
// the same again and is the same name as itself in any case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <unicode/unistr.h>

#include "board/api.h"
#include "board/names.h"
#include "board/request_text.h"
#include "board/sqlite_store.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

const std::string ADDRESS = "\x7f\x00\x00\x01";

struct Board {
    std::string folder;
    std::unique_ptr<Store> store;
    std::unique_ptr<BoardApi> api;
    Board() {
        char pattern[] = "/tmp/board_fuzz_XXXXXX";
        check(mkdtemp(pattern) != nullptr);
        folder = pattern;
        store = open_sqlite_store(folder + "/board");
        BoardOptions options;
        options.proof_threads = 2;
        options.proof_queue = 16;
        options.rate_per_minute = 1 << 30;
        options.version = "fuzz";
        api = std::make_unique<BoardApi>(*store, options);
    }
};

Board& board() {
    static Board* the_board = new Board;  // kept to the end: its threads serve every input
    return *the_board;
}

// A refusal: {"error": one printable sentence}.
void check_refusal(const nlohmann::json& body) {
    check(body.is_object() && body.size() == 1 && body.contains("error") && body["error"].is_string());
    const std::string& sentence = body["error"].get_ref<const std::string&>();
    check(!sentence.empty() && valid_utf8(sentence));
    for (const char c : sentence) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    check(sentence.ends_with(".") || sentence.ends_with("。"));
}

void check_entry(const nlohmann::json& e) {
    const std::string id = e.at("id").get<std::string>();
    check(id.size() == 16 && id.find_first_not_of("0123456789abcdef") == std::string::npos);
    const int goal = e.at("goal_id").get<int>();
    check(goal >= 0 && goal < BOARD_GOAL_COUNT);
    check(e.at("passes").get<std::int64_t>() > 0);
}

void check_submission(std::string_view body) {
    std::promise<Reply> answered;
    board().api->submit(body, Language::English, ADDRESS, [&](Reply reply) {
        answered.set_value(std::move(reply));  // a second answer throws: it ends the run
    });
    const Reply reply = answered.get_future().get();
    static const std::set<int> statuses = {200, 201, 400, 403, 409, 413, 422};
    check(statuses.contains(reply.status));
    const nlohmann::json answer = nlohmann::json::parse(reply.body);
    if (reply.status >= 400) return check_refusal(answer);
    check_entry(answer);
    check(answer.at("rank").at("score").get<int>() >= 1 && answer.at("rank").at("time").get<int>() >= 1);
}

void check_name(std::string_view text) {
    PlayerName name;
    if (read_name(text, name) != NameFault::None) return;
    check(valid_utf8(name.shown) && !name.same_key.empty() && !name.look_key.empty());
    const icu::UnicodeString shown = icu::UnicodeString::fromUTF8(name.shown);
    check(shown.countChar32() >= 1 && shown.countChar32() <= NAME_MAX_CHARACTERS);
    PlayerName again;
    check(read_name(name.shown, again) == NameFault::None);
    check(again.shown == name.shown && again.same_key == name.same_key && again.look_key == name.look_key);
    // The same name in capitals or in small letters, when that is a name too, is the same name.
    for (const bool upper : {true, false}) {
        icu::UnicodeString other = shown;
        if (upper) other.toUpper(); else other.toLower();
        std::string other_text;
        other.toUTF8String(other_text);
        PlayerName cased;
        if (read_name(other_text, cased) == NameFault::None) check(same_name(name, cased));
    }
}

// "[METHOD ]PATH[?QUERY]", the query's names and values unescaped one by one as the server's.
void check_read(std::string_view line) {
    std::string method = "GET";
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos && space > 0 && space < 8) {
        method = line.substr(0, space);
        line.remove_prefix(space + 1);
    }
    const std::size_t question = line.find('?');
    std::string path(line.substr(0, question));
    path.resize(unescape_request_text(path.data()));
    if (!BoardApi::is_api_path(path)) return;
    std::vector<std::pair<std::string, std::string>> query;
    std::string_view rest = question == std::string_view::npos ? std::string_view() : line.substr(question + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view part = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const std::size_t equals = part.find('=');
        std::string name(part.substr(0, equals));
        std::string value(equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1));
        name.resize(unescape_request_text(name.data()));
        value.resize(unescape_request_text(value.data()));
        query.emplace_back(std::move(name), std::move(value));
    }
    const QueryLookup lookup = [&query](const char* name) -> const char* {
        for (const auto& [n, v] : query)
            if (n == name) return v.c_str();
        return nullptr;
    };
    const Reply reply = board().api->answer(method, path, lookup, Language::Japanese);
    static const std::set<int> statuses = {200, 400, 404, 405};
    check(statuses.contains(reply.status));
    check(reply.status != 405 || !reply.allow.empty());
    const nlohmann::json answer = nlohmann::json::parse(reply.body);
    if (reply.status != 200) return check_refusal(answer);
    if (answer.contains("entries")) {
        check(answer["entries"].size() <= static_cast<std::size_t>(PAGE_MAX_LIMIT));
        for (const auto& e : answer["entries"]) check_entry(e);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check_submission(input);
    check_name(input);
    check_read(input);
    return 0;
}
