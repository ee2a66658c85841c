// libFuzzer target for the replay tool's input parsers: the input is parsed as a whole
// script, and each of its lines as a --set argument. Parsing must never crash, what it
// accepts must be what the tool can run, and a float it sets, printed as the trace prints
// it, must set the same float again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "session/script.h"
#include "replay/float_text.h"
#include "replay/settings.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// One line, no control bytes: what the tool may print after "tegularis-replay: ".
bool printable_line(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    Script script;
    ScriptError error;
    if (parse_script(text, script, error)) {
        ScriptKeys all_keys = 0;
        for (const ScriptKeyInfo& key : SCRIPT_KEYS) all_keys |= key.bit;
        for (const ScriptLine& line : script.lines) {
            check(line.count >= 1 && line.count <= MAX_REPEAT);
            check((line.keys & ~all_keys) == 0);
        }
    } else {
        check(error.line >= 1);
        check(!error.message.empty() && printable_line(error.message));
    }

    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view argument = text.substr(start, end - start);
        start = end + 1;

        GameState state{};
        GameState before;
        std::memcpy(&before, &state, sizeof state);
        std::string name;
        std::string message;
        if (apply_setting(argument, state, name, message)) {
            const SettingInfo* info = find_setting(argument.substr(0, argument.find('=')));
            check(info != nullptr);
            check(setting_in_range(*info, state));
            if (info->kind == SettingInfo::Float) {
                float value = 0.0f;
                std::memcpy(&value, info->field(state), sizeof value);
                char printed[64];
                const char* printed_end = float_to_text(printed, printed + sizeof printed, value);
                check(printed_end != nullptr);
                GameState again{};
                std::string again_name, again_message;
                check(apply_setting(std::string(info->name) + "=" + std::string(static_cast<const char*>(printed), printed_end), again,
                                    again_name, again_message));
                check(std::memcmp(info->field(again), info->field(state), sizeof value) == 0);
            }
        } else {
            check(std::memcmp(&before, &state, sizeof state) == 0);
            check(printable_line(name) && printable_line(message) && !message.empty());
        }
    }
    return 0;
}
