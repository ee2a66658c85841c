// The routes of the API and the checks of a submission, in the order a player's mistake is
// most useful to hear: the body, the name, the key, then the run itself.
#include "board/api.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <nlohmann/json.hpp>

#include "board/names.h"
#include "board/proof.h"

namespace {

using nlohmann::json;

// Offset and limit come from the request, so the number of different pages is large; this bounds
// the memory they take.
constexpr std::size_t KEPT_ANSWERS = 256;  // board pages' answers kept for the same page asked again

// A null english means that the English text comes with the call, from the proof's own reason;
// refusal chooses between the two.
struct Sentence {
    const char* english;
    const char* japanese;
};

constexpr Sentence BODY_NOT_UTF8 = {"The body is not UTF-8 text.", "本文がUTF-8のテキストではありません。"};
constexpr Sentence BODY_NOT_JSON = {"The body is not JSON.", "本文がJSONではありません。"};
constexpr Sentence BODY_SHAPE = {
    "The body is a JSON object with the texts \"run\", \"name\" and \"key\".",
    "本文は、文字列の \"run\"、\"name\"、\"key\" を持つJSONのオブジェクトです。"};
constexpr Sentence BODY_TOO_BIG = {"The body is over 64 KiB.", "本文が64 KiBを超えています。"};
constexpr Sentence NAME_LENGTH = {"A name is 1 to 16 characters.", "名前は1〜16文字です。"};
constexpr Sentence NAME_CONTROL = {"A name holds no control or format characters.", "名前に制御文字や書式文字は使えません。"};
constexpr Sentence NAME_CHARACTER = {"A name holds only letters, digits, spaces, \"-\" and \"_\".",
                                     "名前に使えるのは文字、数字、空白、「-」と「_」だけです。"};
constexpr Sentence NAME_SPACE = {"A name neither begins nor ends with a space.", "名前の最初と最後に空白は置けません。"};
constexpr Sentence KEY_FORM = {"A key is 32 to 64 characters of hex or base64url.",
                               "キーは16進数またはbase64urlの32〜64文字です。"};
constexpr Sentence RUN_DAMAGED = {nullptr, "ランのコードが壊れているか、スクリプトではありません。"};
constexpr Sentence RUN_TOO_BIG = {nullptr, "ランが大きすぎます（展開して1 MiBまで、216,000パスまで）。"};
constexpr Sentence RUN_NO_GOAL = {"The run reaches no goal.", "このランはどのゴールにも着きません。"};
constexpr Sentence RUN_OTHER_NAME = {"This run already stands under another name.",
                                     "このランはすでに別の名前で載っています。"};
constexpr Sentence NAME_TAKEN = {"This name belongs to another key.", "この名前は別のキーのものです。"};
constexpr Sentence ID_CLASH = {"This run cannot be told apart from another already on the board.",
                               "このランはボードにある別のランと見分けられません。"};
constexpr Sentence TOO_MANY = {"Too many runs from this address this minute; send it again later.",
                               "このアドレスからの送信が多すぎます。少し後でもう一度送ってください。"};
constexpr Sentence QUEUE_FULL = {"The board is busy; send the run again shortly.",
                                 "ボードが混み合っています。少し後でもう一度送ってください。"};
constexpr Sentence STORE_AWAY = {"The board's database cannot be reached; send the run again shortly.",
                                 "ボードのデータベースに届きません。少し後でもう一度送ってください。"};
constexpr Sentence STORE_FAILED = {"The board's database failed; the fault is the board's, not the request's.",
                                   "ボードのデータベースが故障しました。リクエストではなくボードの不具合です。"};
constexpr Sentence NO_PAGE = {"There is no such page.", "そのページはありません。"};
constexpr Sentence NO_GOAL = {"There is no such goal.", "そのゴールはありません。"};
constexpr Sentence NO_ENTRY = {"There is no such entry.", "その記録はありません。"};
constexpr Sentence NO_PLAYER = {"There is no such player.", "そのプレイヤーはいません。"};
constexpr Sentence BAD_METHOD = {"This method is not allowed here.", "この方法はここでは使えません。"};
constexpr Sentence BAD_BY = {"\"by\" is score or time.", "\"by\" は score か time です。"};
constexpr Sentence BAD_OFFSET = {"\"offset\" is a whole number from 0.", "\"offset\" は0以上の整数です。"};
constexpr Sentence BAD_LIMIT = {"\"limit\" is a whole number from 1 to 100.", "\"limit\" は1〜100の整数です。"};

// Compact, on one line. The replace handler puts a replacement character where a text is not valid
// UTF-8; the default handler would throw instead.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Every error answer is built here, as an object with the one text "error". The last argument is
// used only for a sentence without English of its own, and a Japanese reader gets the fixed
// sentence without that detail.
Reply refusal(int status, const Sentence& s, Language language, const std::string& english = {}) {
    Reply reply;
    reply.status = status;
    const std::string text =
        language == Language::Japanese ? s.japanese : (s.english != nullptr ? std::string(s.english) : english);
    reply.body = dump(json{{"error", text}});
    return reply;
}

// The reader's own sentence as one of the board's: capitalised, with its full stop.
std::string as_sentence(std::string reason) {
    // Only a plain a to z is changed, independent of locale; an empty reason stays empty.
    if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z') reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
    if (!reason.empty() && reason.back() != '.') reason += '.';
    return reason;
}

// Cuts the microseconds off, so 1,999,999 falls in second 1. gmtime_r writes to a local struct,
// which matters because answers are built on several threads.
std::string date_of(std::int64_t created_us) {
    const std::time_t seconds = static_cast<std::time_t>(created_us / 1000000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The fields shared by every answer that lists an entry. The code and the ranks are added by the
// callers that give them, and whether an entry is hidden is not told.
json entry_json(const Entry& e) {
    return json{{"id", e.id},
                {"name", e.name},
                {"goal_id", e.figures.goal_id},
                {"goal_score", e.figures.goal_score},
                {"continues", e.figures.continues},
                {"play_frames", e.figures.play_frames},
                {"total_score", e.figures.total_score},
                {"passes", e.figures.passes},
                {"date", date_of(e.created_us)},
                {"version", e.version}};
}

json ranks_json(const Ranks& r) { return json{{"score", r.score}, {"time", r.time}}; }

Reply ok(json body, int status = 200) {
    Reply reply;
    reply.status = status;
    reply.body = dump(body);
    return reply;
}

// A whole number of at most 9 digits, else -1.
long long whole_number(const char* text) {
    // A null pointer also gives -1, so callers that have a default must test for an absent
    // parameter first.
    if (text == nullptr || *text == '\0') return -1;
    long long value = 0;
    int digits = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        // Nine digits stay below 2^31, so answer can cast the value to int without loss. Signs and
        // spaces are refused, and leading zeros count as digits.
        if (*c < '0' || *c > '9' || ++digits > 9) return -1;
        value = value * 10 + (*c - '0');
    }
    return value;
}

// Numbers the minutes since the epoch; the rate limit and the repeated-fault check both compare
// this number to see whether a new minute has begun.
std::int64_t minute_now() {
    return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Gives 1 to 60 and never 0: at second 45 of a minute it is 15, at second 0 it is 60.
int seconds_to_next_minute() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    return static_cast<int>(60 - s % 60);
}

// A 503 with a retry time, for conditions expected to pass: a full proof queue or a store that is
// away.
Reply unavailable(const Sentence& s, Language language) {
    Reply reply = refusal(503, s, language);
    reply.retry_after = RETRY_AFTER_BUSY_S;
    return reply;
}

Reply method_not_allowed(const char* allow, Language language) {
    Reply reply = refusal(405, BAD_METHOD, language);
    reply.allow = allow;
    return reply;
}

}  // namespace

// Goes through the comma-separated ranges once, keeping the best weight so far. For "en;q=0.5,
// ja;q=0.8" English leads at 0.5 and then Japanese wins at 0.8. An empty header gives English.
Language language_of(std::string_view header) {
    // The range with the highest weight wins; between equals, the first.
    double best_q = 0.0;
    bool japanese = false;
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view part = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        const std::size_t semi = part.find(';');
        std::string_view tag = part.substr(0, semi);
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
        // A range without a weight counts as 1. A weight that cannot be read as a number becomes 0
        // and so never wins.
        double q = 1.0;
        if (semi != std::string_view::npos) {
            const std::string_view params = part.substr(semi + 1);
            const std::size_t at = params.find("q=");
            if (at != std::string_view::npos) q = std::strtod(std::string(params.substr(at + 2)).c_str(), nullptr);
        }
        // Takes "ja" and "ja-JP" in either case, but not a longer word that begins with ja. The
        // size is tested before tag[2] is read.
        const bool is_ja = tag.size() >= 2 && (tag[0] == 'j' || tag[0] == 'J') && (tag[1] == 'a' || tag[1] == 'A') &&
                           (tag.size() == 2 || tag[2] == '-');
        // Strictly greater, so the first of equal weights stays; since best_q starts at 0, a range
        // with q=0 cannot be chosen.
        if (q > best_q) {
            best_q = q;
            japanese = is_ja;
        }
    }
    return japanese ? Language::Japanese : Language::English;
}

// The proof pool's settings are read from options_, because the parameter has been moved from.
BoardApi::BoardApi(Store& store, BoardOptions options)
    : store_(store),
      options_(std::move(options)),
      writer_(std::make_unique<EntryWriter>(store)),
      proofs_(std::make_unique<ProofPool>(options_.proof_threads, options_.proof_queue)) {}

// Jobs in the pool call writer_ through this object, so the pool must end while the writer still
// exists. Swapping the two lines would leave a running proof without a writer.
BoardApi::~BoardApi() {
    proofs_.reset();  // the proofs in hand hand their entries to the writer first
    writer_.reset();
}

// The slash in the second test keeps out paths such as "/apis".
bool BoardApi::is_api_path(std::string_view path) { return path == "/api" || path.starts_with("/api/"); }

// Counts by calendar minute, not over a sliding one, and drops all addresses when the minute
// changes, so the map holds one minute's senders at most. With a limit of 3, the fourth call in a
// minute returns true; refused calls are not counted.
bool BoardApi::over_rate(const std::string& address) {
    std::lock_guard lock(rate_mutex_);
    const std::int64_t minute = minute_now();
    if (minute != rate_minute_) {
        rate_minute_ = minute;
        rate_counts_.clear();
    }
    int& count = rate_counts_[address];
    if (count >= options_.rate_per_minute) return true;
    ++count;
    return false;
}

// Answers everything except a submission. For a single goal, run or player, the thing is looked up
// before the method is checked, so an unknown one is 404 whatever the method. A StoreError from
// any of the store calls ends in store_failed.
Reply BoardApi::answer(std::string_view method, std::string_view path, const QueryLookup& query, Language language) {
    const bool read = method == "GET" || method == "HEAD";
    try {
        // Refuses whatever method arrives here, as posted runs are handled by submit.
        if (path == "/api/runs") return method_not_allowed("POST", language);
        if (path == "/api/goals") {
            if (!read) return method_not_allowed("GET, HEAD", language);
            json goals = json::array();
            const std::vector<GoalSummary> summaries = store_.goals();
            // Called after a store read that did not throw, here and in the branches below, so
            // that the end of an outage is noticed by the first read that works.
            store_sound();
            for (const GoalSummary& g : summaries) {
                goals.push_back(json{{"goal_id", g.goal_id},
                                     {"players", g.players},
                                     {"best", g.best ? entry_json(*g.best) : json(nullptr)},
                                     {"fastest", g.fastest ? entry_json(*g.fastest) : json(nullptr)}});
            }
            return ok(json{{"goals", goals}});
        }
        if (path.starts_with("/api/goals/")) {
            // Copied to a string because whole_number needs a closing null, which a view does not
            // promise. Text that is not a number gives -1 and so the same 404 as a goal out of
            // range.
            const long long goal = whole_number(std::string(path.substr(11)).c_str());
            if (goal < 0 || goal >= BOARD_GOAL_COUNT) return refusal(404, NO_GOAL, language);
            if (!read) return method_not_allowed("GET, HEAD", language);
            const char* by = query("by");
            const char* offset_text = query("offset");
            const char* limit_text = query("limit");
            BoardOrder order = BoardOrder::Score;
            if (by != nullptr && std::string_view(by) == "time") {
                order = BoardOrder::Time;
            } else if (by != nullptr && std::string_view(by) != "score") {
                return refusal(400, BAD_BY, language);
            }
            // An absent parameter takes the default, while a present but empty one gives -1 and is
            // refused.
            const long long offset = offset_text == nullptr ? 0 : whole_number(offset_text);
            if (offset < 0) return refusal(400, BAD_OFFSET, language);
            const long long limit = limit_text == nullptr ? PAGE_DEFAULT_LIMIT : whole_number(limit_text);
            if (limit < 1 || limit > PAGE_MAX_LIMIT) return refusal(400, BAD_LIMIT, language);
            // Built from the parsed values, so "limit=5" and "limit=05" share one kept answer.
            const auto key = std::make_tuple(static_cast<int>(goal), order, static_cast<int>(offset), static_cast<int>(limit));
            // The store is asked every time; only the making of the JSON is saved. A kept answer
            // is used just when its page equals the one read now, so new entries need no step that
            // clears old answers.
            BoardPage page = store_.board(std::get<0>(key), order, std::get<2>(key), std::get<3>(key));
            store_sound();
            Reply reply;
                    {
                std::lock_guard lock(answers_mutex_);
                const auto given = page_answers_.find(key);
                if (given != page_answers_.end() && given->second.first == page) {
                    reply.body = given->second.second;
                    return reply;
                }
            }
            json entries = json::array();
            for (const BoardRow& row : page.rows) {
                json e = entry_json(row.entry);
                e["rank"] = row.rank;
                entries.push_back(std::move(e));
            }
            // Built without holding the lock, so other requests are not held up. Two threads may
            // build the same page at once; the later one replaces the earlier, and the comparison
            // above still guards its use.
            reply.body = dump(json{{"goal_id", goal},
                                   {"by", order == BoardOrder::Score ? "score" : "time"},
                                   {"players", page.players},
                                   {"entries", entries}});
            std::lock_guard lock(answers_mutex_);
            // All answers are dropped at once rather than the oldest, which needs no record of
            // their use; pages asked for again are simply rebuilt.
            if (page_answers_.size() >= KEPT_ANSWERS) page_answers_.clear();
            // The page is moved, as this is its last use, but the body is copied because the reply
            // still has to carry it.
            page_answers_.insert_or_assign(key, std::make_pair(std::move(page), reply.body));
            return reply;
        }
        if (path.starts_with("/api/runs/")) {
            const std::string id(path.substr(10));
            std::optional<Entry> e;
            // Ids are 16 lower-case hex digits, as submit cuts them from the run's hash. Anything
            // else is answered 404 without asking the store.
            if (id.size() == 16 && id.find_first_not_of("0123456789abcdef") == std::string::npos) {
                e = store_.entry(id);
                store_sound();
            }
            // A hidden entry gets the same answer as one that does not exist, so its presence is
            // not given away.
            if (!e || e->hidden) return refusal(404, NO_ENTRY, language);
            if (!read) return method_not_allowed("GET, HEAD", language);
            json body = entry_json(*e);
            body["code"] = e->code;
            body["rank"] = ranks_json(store_.ranks(*e));
            return ok(body);
        }
        if (path.starts_with("/api/players/")) {
            PlayerName name;
            std::optional<std::vector<Entry>> bests;
            // A name that breaks the rules gets the same 404 as an unknown player. The store is
            // asked by the two keys made from the name, not by its spelling in the path.
            if (read_name(path.substr(13), name) == NameFault::None) {
                bests = store_.player_bests(name.same_key, name.look_key);
                store_sound();
            }
            if (!bests) return refusal(404, NO_PLAYER, language);
            if (!read) return method_not_allowed("GET, HEAD", language);
            json entries = json::array();
            // The spelling asked for is only a fallback for a player without entries; otherwise
            // the name stored with the last entry listed is shown.
            std::string shown = name.shown;
            for (const Entry& e : *bests) {
                entries.push_back(entry_json(e));
                shown = e.name;
            }
            return ok(json{{"name", shown}, {"entries", entries}});
        }
        return refusal(404, NO_PAGE, language);
    } catch (const StoreError& error) {
        return store_failed(error, language);
    }
}

// Turns a store error into an answer and decides whether the operator hears of it. A transient
// error is 503 with a retry time and marks the store as away; another is 500. It is called from
// answer and from the writer's callback, so its state is atomic or under a lock.
Reply BoardApi::store_failed(const StoreError& error, Language language) {
    if (error.transient()) {
        // exchange gives the old value, so of many requests failing together only the first tells
        // the operator. store_sound resets the flag, and the next outage is told again.
        if (!store_away_.exchange(true))
            tell_operator(std::string(error.what()) + "; answering 503 until it is back");
        return unavailable(STORE_AWAY, language);
    }
    // The decision is made under the lock but the telling happens after it, so a slow log does not
    // hold up other failing requests.
    bool tell = false;
    {
        std::lock_guard lock(fault_mutex_);
        const std::int64_t minute = minute_now();
        // The same message is told once a minute at most while it repeats; a different message is
        // told at once.
        if (last_fault_ != error.what() || last_fault_minute_ != minute) {
            last_fault_ = error.what();
            last_fault_minute_ = minute;
            tell = true;
        }
    }
    if (tell) tell_operator(std::string(error.what()) + "; answering 500");
    return refusal(500, STORE_FAILED, language);
}

void BoardApi::store_sound() {
    // The plain load spares the usual case a write to a flag shared by all threads. The exchange
    // then lets a single thread announce the return.
    if (store_away_.load(std::memory_order_relaxed) && store_away_.exchange(false))
        tell_operator("the board's database is back");
}

void BoardApi::tell_operator(const std::string& line) {
    // Runs on whichever thread met the fault and under no lock of this class, so a given log
    // function must bear calls from several threads at once.
    if (options_.log) return options_.log(line);
    std::fprintf(stderr, "tegularis-board: %s\n", line.c_str());
}

// Checks go from cheap to costly, and only a well-formed request reaches the proof pool. A refusal
// before that, or a full queue, calls done on the caller's thread before submit returns; otherwise
// done is called later, from the proof's job or the writer's callback.
void BoardApi::submit(std::string_view body, Language language, const std::string& address,
                      std::function<void(Reply)> done) {
    // Comes before the body is looked at, so malformed submissions use up the address's allowance
    // too.
    if (over_rate(address)) {
        Reply reply = refusal(429, TOO_MANY, language);
        reply.retry_after = seconds_to_next_minute();
        return done(std::move(reply));
    }
    // Bounds the work of the text check and the parse that follow.
    if (body.size() > MAX_BODY_BYTES) return done(refusal(413, BODY_TOO_BIG, language));
    if (!valid_utf8(body)) return done(refusal(400, BODY_NOT_UTF8, language));
    // The false turns exceptions off: text that is not JSON gives a discarded value, tested on the
    // next line.
    json request = json::parse(body, nullptr, false);  // its run is moved into the proof's job
    if (request.is_discarded()) return done(refusal(400, BODY_NOT_JSON, language));
    if (!request.is_object()) return done(refusal(400, BODY_SHAPE, language));
    // All three are checked before any is used, since get_ref below throws when the value is not a
    // string.
    for (const char* field : {"run", "name", "key"}) {
        const auto at = request.find(field);
        if (at == request.end() || !at->is_string()) return done(refusal(400, BODY_SHAPE, language));
    }
    PlayerName name;
    switch (read_name(request["name"].get_ref<const std::string&>(), name)) {
        case NameFault::None: break;
        case NameFault::BadText: return done(refusal(400, BODY_NOT_UTF8, language));
        case NameFault::Length: return done(refusal(400, NAME_LENGTH, language));
        case NameFault::Control: return done(refusal(400, NAME_CONTROL, language));
        case NameFault::Character: return done(refusal(400, NAME_CHARACTER, language));
        case NameFault::OuterSpace: return done(refusal(400, NAME_SPACE, language));
    }
    // A reference into request, which ends with this call. The job captures the key's hash, not
    // the key.
    const std::string& key = request["key"].get_ref<const std::string&>();
    if (!key_well_formed(key)) return done(refusal(400, KEY_FORM, language));

    // From here on the proof's thread and the writer's answer; `done` travels with the job.
    auto shared_done = std::make_shared<std::function<void(Reply)>>(std::move(done));
    // std::function must be copyable and done is needed in three places: the job, the writer's
    // callback and the full-queue answer below, hence the shared pointer. The run's text is moved
    // out of request, so request["run"] must not be read after this.
    auto job = [this, run = std::move(request["run"].get_ref<std::string&>()), name, hash = key_hash(key), language, shared_done] {
        const Proof proof = prove_run(run);
        // Takes back the expect made before the job was queued, as this proof will bring no entry
        // and the writer should not count on one.
        if (proof.fault != ProofFault::None) writer_->forget();
        switch (proof.fault) {
            case ProofFault::None: break;
            // The proof's reason is given in English only; in Japanese the fixed sentence stands
            // for it.
            case ProofFault::Damaged: return (*shared_done)(refusal(400, RUN_DAMAGED, language, as_sentence(proof.reason)));
            case ProofFault::TooBig: return (*shared_done)(refusal(413, RUN_TOO_BIG, language, as_sentence(proof.reason)));
            case ProofFault::NoGoal: return (*shared_done)(refusal(422, RUN_NO_GOAL, language));
        }
        NewEntry entry;
        // The id is only the first 16 digits of the hash, so two different runs could share one;
        // the IdClash outcome below answers that case.
        entry.id = proof.run_hash.substr(0, 16);
        entry.run_hash = proof.run_hash;
        entry.code = proof.code;
        entry.figures = proof.figures;
        entry.name = name.shown;
        entry.name_key = name.same_key;
        entry.look_key = name.look_key;
        entry.key_hash = hash;
        entry.version = options_.version;
        // A null result means that the store failed and error holds the reason, so error is read
        // only in that case.
        writer_->add(std::move(entry), [this, language, shared_done](const AddResult* result, const StoreError* error) {
            if (result == nullptr) return (*shared_done)(store_failed(*error, language));
            store_sound();
            switch (result->outcome) {
                // Sending the same run again is not an error: it gets the same kind of body with
                // its rank, and only the status tells 200 from 201.
                case AddOutcome::Added:
                case AddOutcome::AlreadyThere: {
                    json body = entry_json(result->entry);
                    body["rank"] = ranks_json(result->ranks);
                    return (*shared_done)(ok(body, result->outcome == AddOutcome::Added ? 201 : 200));
                }
                case AddOutcome::OtherName: return (*shared_done)(refusal(409, RUN_OTHER_NAME, language));
                case AddOutcome::NameTaken: return (*shared_done)(refusal(403, NAME_TAKEN, language));
                case AddOutcome::IdClash: return (*shared_done)(refusal(409, ID_CLASH, language));
            }
        });
    };
    // Must come before the offer: the job may run, and call forget or add, before offer returns.
    writer_->expect();  // so that the entries of proofs ending together share one commit
    // A refused job never runs, so its expect is taken back here and this is the one place that
    // answers.
    if (!proofs_->offer(std::move(job))) {
        writer_->forget();
        (*shared_done)(unavailable(QUEUE_FULL, language));
    }
}
