// Names by ICU: NFKC first (full-width letters and digits become the plain ones), then the
// characters allowed, then the two sameness keys: the case folding's confusable skeleton, and
// the skeleton's case folding.
#include "board/names.h"

#include <memory>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>

#include "board/proof.h"

namespace {

// One spoof checker per thread: ICU's checker is not to be shared while in use.
struct SpoofChecker {
    USpoofChecker* checker = nullptr;
    SpoofChecker() {
        UErrorCode status = U_ZERO_ERROR;
        checker = uspoof_open(&status);
        // A checker that failed to open stays null, which read_name answers with BadText and the
        // destructor skips.
        if (U_FAILURE(status)) checker = nullptr;
    }
    ~SpoofChecker() {
        if (checker != nullptr) uspoof_close(checker);
    }
};

std::string utf8_of(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Runs on NFKC text, so a no-break space has already become a plain one. Punctuation, symbols such
// as emoji, and enclosing marks fall to the default and are refused.
bool allowed(UChar32 c) {
    if (c == ' ' || c == '-' || c == '_') return true;
    switch (u_charType(c)) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        case U_NON_SPACING_MARK:      // the marks some scripts write their letters with
        case U_COMBINING_SPACING_MARK:
        case U_DECIMAL_DIGIT_NUMBER: return true;
        default: return false;
    }
}

}  // namespace

bool valid_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // U8_NEXT moves i past the sequence it reads and makes c negative when that is ill-formed,
        // so the loop needs no step of its own. Empty text passes.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

// The order of the checks decides which fault is told, and `name` is written only after the last
// of them, so a refused name leaves it untouched.
NameFault read_name(std::string_view text, PlayerName& name) {
    // 256 bytes, where 16 characters need at most 64: the slack is for text that NFKC shortens,
    // such as a letter and its accent joined into one. The bound also keeps the work small.
    if (text.size() > 4 * 64 || !valid_utf8(text)) return text.size() > 4 * 64 ? NameFault::Length : NameFault::BadText;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status)) return NameFault::BadText;
    const icu::UnicodeString normal =
        nfkc->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size()))),
                        status);
    if (U_FAILURE(status)) return NameFault::BadText;

    // Counts code points, not UTF-16 units, and after NFKC: a single "ﬁ" ligature counts as two.
    const std::int32_t characters = normal.countChar32();
    for (std::int32_t i = 0; i < normal.length(); i = normal.moveIndex32(i, 1)) {
        const UChar32 c = normal.char32At(i);
        const std::int8_t type = u_charType(c);
        // Looked for before the length, so a 20-character name with a tab in it is Control, not
        // Length.
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR) return NameFault::Control;
    }
    // Refusing the empty name here also keeps the end checks below from reading outside the
    // string.
    if (characters < 1 || characters > NAME_MAX_CHARACTERS) return NameFault::Length;
    for (std::int32_t i = 0; i < normal.length(); i = normal.moveIndex32(i, 1)) {
        if (!allowed(normal.char32At(i))) return NameFault::Character;
    }
    if (normal.char32At(0) == ' ' || normal.char32At(normal.length() - 1) == ' ') return NameFault::OuterSpace;

    thread_local SpoofChecker spoof;
    if (spoof.checker == nullptr) return NameFault::BadText;
    // foldCase changes its string in place, and `normal` is still needed for the other skeleton
    // and the shown name.
    icu::UnicodeString folded = normal;
    folded.foldCase();
    icu::UnicodeString folded_skeleton;
    uspoof_getSkeletonUnicodeString(spoof.checker, 0, folded, folded_skeleton, &status);
    icu::UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(spoof.checker, 0, normal, skeleton, &status);
    // One check serves both skeletons: ICU calls do nothing when handed a status that already
    // failed.
    if (U_FAILURE(status)) return NameFault::BadText;
    // Each skeleton folds again: a look-alike can stand for an upper-case letter.
    folded_skeleton.foldCase();
    skeleton.foldCase();
    name.shown = utf8_of(normal);
    name.same_key = utf8_of(folded_skeleton);
    name.look_key = utf8_of(skeleton);
    return NameFault::None;
}

bool key_well_formed(std::string_view key) {
    if (key.size() < KEY_MIN_CHARACTERS || key.size() > KEY_MAX_CHARACTERS) return false;
    for (const char c : key) {
        // Base64url's "=" padding is refused.
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Hashes the text as given, without checking its form: the same hex in another letter case is
// another key.
std::string key_hash(std::string_view key) { return sha256_hex(key); }
