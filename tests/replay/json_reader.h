// A small strict JSON reader for the replay tests: reads one trace line into a tree that
// keeps the key order, so tests can check the trace as a consumer would read it.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Parses one JSON text into a tree of JsonValue nodes by recursive descent. JsonReader::parse
// starts value, which picks object, array, string, number or the word null by the next character;
// object and array call value again for what they hold. They all move the shared position pos_
// forward over s_, and a false from one of them ends the whole parse. The tree owns its text and
// may outlive the input, but after a failure it may be partly filled. The words true and false are
// refused.
struct JsonValue {
    // Tells which field counts: text for Number and String, items for Array, keys for Object, none
    // for Null.
    enum Type { Null, Number, String, Array, Object } type = Null;
    std::string text;  // a number as written, or a string's decoded content
    std::vector<JsonValue> items;                          // Array
    std::vector<std::pair<std::string, JsonValue>> keys;  // Object, in order

    // Searches in order, so the first of two equal keys wins. On a value that is not an object
    // keys is empty and the result is nullptr. The pointer leads into this tree and must not
    // outlive it.
    const JsonValue* get(std::string_view key) const {
        for (const auto& [name, value] : keys)
            if (name == key) return &value;
        return nullptr;
    }
    // Converts at each call, so the digits as printed stay available in text. Null, arrays and
    // objects have empty text and give 0; check type where that matters.
    double number() const { return std::strtod(text.c_str(), nullptr); }
};

class JsonReader {
public:
    // Parses `text` whole; false on any syntax fault or trailing bytes.
    static bool parse(std::string_view text, JsonValue& out) {
        // out should be a fresh value, as string bytes, items and keys are appended to what it
        // already holds.
        JsonReader reader(text);
        if (!reader.value(out, 0)) return false;
        reader.blanks();
        return reader.pos_ == text.size();
    }

private:
    explicit JsonReader(std::string_view text) : s_(text) {}

    void blanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }
    // Blanks are skipped before the test and stay skipped even when c is not found.
    bool eat(char c) {
        blanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool literal(std::string_view word) {
        // substr stops at the end of the text, so a cut-off "nu" compares unequal and moves
        // nothing.
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool value(JsonValue& out, int depth) {
        // Bounds the recursion so that deep nesting cannot use up the stack: the outermost value
        // has depth 0, and a value inside more than 32 brackets is refused.
        if (depth > 32) return false;
        blanks();
        if (pos_ >= s_.size()) return false;
        const char c = s_[pos_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.type = JsonValue::String;
            return string(out.text);
        }
        if (literal("null")) {
            out.type = JsonValue::Null;
            return true;
        }
        return number(out);
    }

    bool number(JsonValue& out) {
        const std::size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        if (pos_ >= s_.size() || !digit(s_[pos_])) return false;
        // Nothing may follow a leading 0 as a further digit: of "012" just the 0 is read, and the
        // caller then fails on "12".
        if (s_[pos_] == '0') {
            ++pos_;
        } else {
            while (pos_ < s_.size() && digit(s_[pos_])) ++pos_;
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (pos_ >= s_.size() || !digit(s_[pos_])) return false;
            while (pos_ < s_.size() && digit(s_[pos_])) ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (pos_ >= s_.size() || !digit(s_[pos_])) return false;
            while (pos_ < s_.size() && digit(s_[pos_])) ++pos_;
        }
        out.type = JsonValue::Number;
        out.text = std::string(s_.substr(start, pos_ - start));
        return true;
    }

    bool string(std::string& out) {
        ++pos_;  // the opening quote
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            // A raw line end or other control byte must come as an escape. The cast keeps UTF-8
            // bytes, negative where char is signed, from looking like control bytes.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return false;
            const char e = s_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    if (pos_ + 4 > s_.size()) return false;
                    const unsigned long code = std::strtoul(std::string(s_.substr(pos_, 4)).c_str(), nullptr, 16);
                    pos_ += 4;
                    if (code >= 0x80) return false;  // the trace escapes control bytes only
                    out += static_cast<char>(code);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    bool array(JsonValue& out, int depth) {
        ++pos_;
        out.type = JsonValue::Array;
        // The loop below demands a value, so the empty array is taken here; for the same reason
        // [1,] is refused.
        if (eat(']')) return true;
        do {
            out.items.emplace_back();
            if (!value(out.items.back(), depth + 1)) return false;
        } while (eat(','));
        return eat(']');
    }

    bool object(JsonValue& out, int depth) {
        ++pos_;
        out.type = JsonValue::Object;
        if (eat('}')) return true;
        do {
            blanks();
            // string steps over the opening quote without looking at it, so it is checked here.
            if (pos_ >= s_.size() || s_[pos_] != '"') return false;
            std::string name;
            if (!string(name)) return false;
            if (!eat(':')) return false;
            out.keys.emplace_back(std::move(name), JsonValue{});
            if (!value(out.keys.back().second, depth + 1)) return false;
        } while (eat(','));
        return eat('}');
    }

    std::string_view s_;
    // Offset of the next unread byte; it does not pass s_.size(), as each step checks before it
    // moves.
    std::size_t pos_ = 0;
};
