/*
 * Walks byte strings as UTF-8, one sequence at a time. utf8_sequence_length does the checking:
 * is_valid_utf8 stops at its first negative answer, while utf8_lossy writes a replacement and
 * skips that many bytes. The answer is never 0, so both loops always advance.
 */
#include "util/utf8.h"

namespace util {

int utf8_sequence_length(std::string_view s, size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    int need = 0;
    // Only the second byte can have a narrower range, which rules out overlong forms and
    // surrogates: E0 80 gives -1, as 80 is below A0.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 == 0xE0) {
        need = 2, lo = 0xA0;
    } else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) {
        need = 2;
    } else if (b0 == 0xED) {
        need = 2, hi = 0x9F;  // no surrogates
    } else if (b0 == 0xF0) {
        need = 3, lo = 0x90;
    } else if (b0 >= 0xF1 && b0 <= 0xF3) {
        need = 3;
    } else if (b0 == 0xF4) {
        need = 3, hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return -1;
    }
    size_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
        // The good bytes before the break count as one bad unit: E2 82 at the end of the text
        // gives -2.
        if (j >= s.size()) return -static_cast<int>(j - i);
        const auto b = static_cast<unsigned char>(s[j]);
        if (b < lo || b > hi) return -static_cast<int>(j - i);
        lo = 0x80, hi = 0xBF;
    }
    return need + 1;
}

char32_t utf8_code_point(std::string_view s, size_t i, int length) {
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // For C3 A9, length 2: C3 & 1F is 3, and 3 << 6 joined with 29 hex gives E9.
    char32_t cp = static_cast<unsigned char>(s[i]) & kLeadBits[length];
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

bool is_valid_utf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const int n = utf8_sequence_length(bytes, i);
        if (n < 0) return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const int n = utf8_sequence_length(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<size_t>(n)));
            i += static_cast<size_t>(n);
        } else {
            out += "\xEF\xBF\xBD";
            i += static_cast<size_t>(-n);
        }
    }
    return out;
}

}  // namespace util
