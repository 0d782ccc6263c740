#include "types/records.h"

#include <algorithm>

namespace types {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the character of exactly `s.size()` bytes (1 to 3: every white-space
// character is below U+10000); anything else, malformed bytes included, yields
// U+FFFF, which is not white space.
char32_t decode_whole(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() == 1 && b(0) < 0x80) return b(0);
    if (s.size() == 2 && (b(0) & 0xE0) == 0xC0 && is_continuation(b(1)))
        return (char32_t(b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (s.size() == 3 && (b(0) & 0xF0) == 0xE0 && is_continuation(b(1)) && is_continuation(b(2)))
        return (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return 0xFFFF;
}

// Byte length of the character that starts `s`.
size_t first_length(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    size_t len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    return std::min(len, s.size());
}

// Byte length of the character that ends `s`.
size_t last_length(std::string_view s) {
    size_t len = 1;
    while (len < 4 && len < s.size() && is_continuation(static_cast<unsigned char>(s[s.size() - len]))) ++len;
    return len;
}

}  // namespace

ledgrin::Result<std::string> require_non_empty(std::string_view value, std::string_view label) {
    while (!value.empty()) {
        const size_t len = first_length(value);
        if (!is_white_space(decode_whole(value.substr(0, len)))) break;
        value.remove_prefix(len);
    }
    while (!value.empty()) {
        const size_t len = last_length(value);
        if (!is_white_space(decode_whole(value.substr(value.size() - len)))) break;
        value.remove_suffix(len);
    }
    if (value.empty()) return ledgrin::Err(std::string(label) + " mag niet leeg zijn.");
    return std::string(value);
}

}  // namespace types
