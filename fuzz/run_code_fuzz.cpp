// libFuzzer target for run codes: the input is read as a code (or a link), as the packed
// bytes behind the code's prefix, and as a script to make a code of. Decoding must never
// crash nor hold more than its limits, a refusal is one printable sentence, and whatever
// is made into a code comes back as the same run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../tests/base64url.h"
#include "session/run_code.h"
#include "session/script.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool printable_line(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return !text.empty();
}

void check_decoded(std::string_view code) {
    std::string text = "left over";
    std::string error;
    Script script;
    if (decode_run_code(code, text, error, &script)) {
        check(text.size() <= MAX_RUN_TEXT);
        check(script.passes() <= MAX_RUN_PASSES);
        Script again;
        ScriptError parse_error;
        check(parse_script(text, again, parse_error) && again.passes() == script.passes());
    } else {
        check(text.empty());
        check(printable_line(error));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    check_decoded(input);
    check_decoded(std::string(RUN_CODE_PREFIX) + test_base64url(input));

    Script script;
    ScriptError parse_error;
    if (parse_script(input, script, parse_error)) {
        std::string error;
        const std::string code = run_code(script, &error);
        if (code.empty()) {
            check(printable_line(error) && script.passes() > MAX_RUN_PASSES);
        } else {
            check(looks_like_run_code(code));
            std::string text;
            Script back;
            check(decode_run_code(code, text, error, &back));
            check(text == plain_script_text(script) && back.passes() == script.passes());
            check(run_code(back) == code);
        }
    }
    return 0;
}
