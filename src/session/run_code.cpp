// Run codes: the plain script, deflate and inflate within the limits, the checksum,
// base64url, and the one sentence for each way a code can be wrong.
#include "session/run_code.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace {

constexpr char BASE64URL[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::uint32_t CODE_VERSION = 1;
constexpr std::size_t CHECKSUM_BYTES = 4;
// The longest packed run a code of the limits can hold: deflate never grows a text by
// more than its stored blocks' headers. Anything longer is refused before decoding.
constexpr std::size_t MAX_PACKED = MAX_RUN_TEXT + MAX_RUN_TEXT / 64 + 64;
constexpr std::size_t MAX_CODE_CHARS = (MAX_PACKED + CHECKSUM_BYTES) / 3 * 4 + 4;

// One deflate stream a thread, made once and reset for each code, which packs exactly as a
// new one would: a new stream asks for some 400 KiB, which the allocator gives back to the
// system between two codes, so that a board proving runs on many threads at once spent
// more on getting that memory again than on packing.
class Packer {
public:
    Packer() { made_ = deflateInit2(&stream_, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Packer() {
        if (made_) deflateEnd(&stream_);
    }
    Packer(const Packer&) = delete;  // the stream's state points back to it
    Packer& operator=(const Packer&) = delete;
    // The stream, as a new one; null when it could not be made.
    z_stream* fresh() { return made_ && deflateReset(&stream_) == Z_OK ? &stream_ : nullptr; }

private:
    z_stream stream_{};
    bool made_ = false;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// "tgr", the version in decimal, then ':' (or "%3A", as some programs rewrite a link's
// colon). Returns the length of the prefix, 0 when the text does not begin with one.
std::size_t prefix_length(std::string_view text, std::uint32_t& version) {
    if (!text.starts_with("tgr")) return 0;
    std::size_t i = 3;
    std::uint64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i < 3 + 9) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        ++i;
    }
    if (i == 3) return 0;
    version = static_cast<std::uint32_t>(value);
    const std::string_view rest = text.substr(i);
    if (rest.starts_with(':')) return i + 1;
    if (rest.starts_with("%3A") || rest.starts_with("%3a")) return i + 3;
    return 0;
}

std::string_view after_link_mark(std::string_view text) {
    const std::size_t mark = text.find(RUN_LINK_MARK);
    return mark == std::string_view::npos ? text : text.substr(mark + RUN_LINK_MARK.size());
}

std::string base64url(const unsigned char* bytes, std::size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += BASE64URL[(v >> shift) & 63];
    }
    if (size - i == 1) {
        const std::uint32_t v = bytes[i] << 16;
        out += BASE64URL[(v >> 18) & 63];
        out += BASE64URL[(v >> 12) & 63];
    } else if (size - i == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        for (int shift = 18; shift >= 6; shift -= 6) out += BASE64URL[(v >> shift) & 63];
    }
    return out;
}

// -1 for a character base64url does not use.
int base64url_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// A last group of a single character holds no whole byte: the code was cut there, and
// the missing bytes are found missing by the unpacking.
bool from_base64url(std::string_view text, std::string& bytes) {
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        const int value = base64url_value(c);
        if (value < 0) return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return true;
}

std::uint32_t checksum(std::string_view text) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

enum class Unpacked { Whole, Damaged, CutShort, TooBig };

// Inflates the packed run at the start of `bytes`, never holding more than the limit of
// text (plus the one byte that shows it is over). `used` is how many bytes it took.
Unpacked inflate_run(std::string_view bytes, std::string& text, std::size_t& used) {
    text.clear();
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return Unpacked::Damaged;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    Unpacked result = Unpacked::Damaged;
    for (;;) {
        if (text.size() > MAX_RUN_TEXT) {
            result = Unpacked::TooBig;
            break;
        }
        const std::size_t old = text.size();
        const std::size_t room = std::min<std::size_t>(1 << 16, MAX_RUN_TEXT + 1 - old);
        text.resize(old + room);
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + old);
        stream.avail_out = static_cast<uInt>(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        text.resize(old + room - stream.avail_out);
        if (status == Z_STREAM_END) {
            result = text.size() > MAX_RUN_TEXT ? Unpacked::TooBig : Unpacked::Whole;
            break;
        }
        if (status == Z_OK) continue;
        // With room left to write, no progress means the input ran out before the end.
        result = status == Z_BUF_ERROR ? Unpacked::CutShort : Unpacked::Damaged;
        break;
    }
    used = bytes.size() - stream.avail_in;
    inflateEnd(&stream);
    return result;
}

bool refuse(std::string& error, std::string sentence) {
    error = std::move(sentence);
    return false;
}

}  // namespace

std::string plain_script_text(const Script& script) {
    std::string text;
    ScriptLine pending{0, 0};
    for (const ScriptLine& line : script.lines) {
        if (pending.count != 0 && join_passes(pending, line)) continue;
        if (pending.count != 0) append_script_line(text, pending);
        pending = line;
    }
    if (pending.count != 0) append_script_line(text, pending);
    return text;
}

std::string run_code(const Script& script, std::string* error) {
    const auto fail = [&](const char* sentence) {
        if (error != nullptr) *error = sentence;
        return std::string();
    };
    if (script.passes() > MAX_RUN_PASSES) return fail("the run is longer than 10 hours of play, too long for a code");
    const std::string text = plain_script_text(script);
    if (text.size() > MAX_RUN_TEXT) return fail("the run's script is over 1 MiB, too long for a code");

    thread_local Packer packer;
    z_stream* stream = packer.fresh();
    if (stream == nullptr) return fail("cannot pack the run");
    std::string packed(deflateBound(stream, static_cast<uLong>(text.size())) + CHECKSUM_BYTES, '\0');
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream->avail_in = static_cast<uInt>(text.size());
    stream->next_out = reinterpret_cast<Bytef*>(packed.data());
    stream->avail_out = static_cast<uInt>(packed.size());
    const int status = deflate(stream, Z_FINISH);
    const std::size_t size = stream->total_out;
    if (status != Z_STREAM_END) return fail("cannot pack the run");
    packed.resize(size);
    const std::uint32_t sum = checksum(text);
    for (int i = 0; i < 4; ++i) packed += static_cast<char>((sum >> (8 * i)) & 0xFF);

    std::string code(RUN_CODE_PREFIX);
    code += base64url(reinterpret_cast<const unsigned char*>(packed.data()), packed.size());
    return code;
}

std::string run_code(std::string_view script_text, std::string* error) {
    Script script;
    ScriptError parse_error;
    if (!parse_script(script_text, script, parse_error)) {
        if (error != nullptr) *error = concat("line ", std::to_string(parse_error.line), ": ", parse_error.message);
        return std::string();
    }
    return run_code(script, error);
}

bool decode_run_code(std::string_view code_or_link, std::string& script_text, std::string& error, Script* script) {
    script_text.clear();
    const std::string_view code = trimmed(after_link_mark(trimmed(code_or_link)));
    if (code.empty()) return refuse(error, "the run code is empty");
    std::uint32_t version = 0;
    const std::size_t prefix = prefix_length(code, version);
    if (prefix == 0 || version == 0)
        return refuse(error, concat("this is not a run code: a code begins with \"", std::string(RUN_CODE_PREFIX), "\""));
    if (version > CODE_VERSION) return refuse(error, "this run code comes from a newer version of the game");
    const std::string_view body = code.substr(prefix);
    if (body.size() > MAX_CODE_CHARS) return refuse(error, "this run code is too big: a run unpacks to at most 1 MiB");

    std::string bytes;
    if (!from_base64url(body, bytes))
        return refuse(error, "this run code is damaged: it holds characters that no code has");
    if (bytes.size() <= CHECKSUM_BYTES) return refuse(error, "this run code is cut short");

    std::string text;
    std::size_t used = 0;
    switch (inflate_run(bytes, text, used)) {
        case Unpacked::Whole: break;
        case Unpacked::Damaged: return refuse(error, "this run code is damaged: it does not unpack");
        case Unpacked::CutShort: return refuse(error, "this run code is cut short");
        case Unpacked::TooBig: return refuse(error, "this run code is too big: a run unpacks to at most 1 MiB");
    }
    if (bytes.size() - used < CHECKSUM_BYTES) return refuse(error, "this run code is cut short");
    if (bytes.size() - used > CHECKSUM_BYTES)
        return refuse(error, "this run code is damaged: it goes on past its end");
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < CHECKSUM_BYTES; ++i)
        sum |= std::uint32_t{static_cast<unsigned char>(bytes[used + i])} << (8 * i);
    if (sum != checksum(text)) return refuse(error, "this run code was altered: its checksum does not match");

    Script parsed;
    ScriptError parse_error;
    if (!parse_script(text, parsed, parse_error)) {
        return refuse(error, concat("this run code holds no run: line ", std::to_string(parse_error.line), ": ",
                                    parse_error.message));
    }
    if (parsed.passes() > MAX_RUN_PASSES) return refuse(error, "this run is longer than 10 hours of play");
    script_text = std::move(text);
    if (script != nullptr) *script = std::move(parsed);
    return true;
}

bool looks_like_run_code(std::string_view arg) {
    if (arg.find(RUN_LINK_MARK) != std::string_view::npos) return true;
    std::uint32_t version = 0;
    return prefix_length(trimmed(arg), version) != 0;
}

bool read_run_argument(const std::string& arg, Script& script, std::string& error) {
    if (looks_like_run_code(arg)) {
        std::string text;
        return decode_run_code(arg, text, error, &script);
    }
    std::string text;
    ScriptError script_error;
    if (!read_script_file(arg, text, script_error) || !parse_script(text, script, script_error)) {
        error = concat(printable(arg), ":", std::to_string(script_error.line), ": ", script_error.message);
        return false;
    }
    return true;
}
