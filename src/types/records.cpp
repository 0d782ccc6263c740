#include "types/records.h"

#include "util/utf8.h"

namespace types {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The first and the last character of `s` when it is white space: its byte
// length, else 0 (also for bytes that are not UTF-8).
size_t leading_space(std::string_view s) {
    const int n = util::utf8_sequence_length(s, 0);
    return n > 0 && is_white_space(util::utf8_code_point(s, 0, n)) ? static_cast<size_t>(n) : 0;
}

size_t trailing_space(std::string_view s) {
    size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    const int n = util::utf8_sequence_length(s, start);
    if (n <= 0 || start + static_cast<size_t>(n) != s.size()) return 0;
    return is_white_space(util::utf8_code_point(s, start, n)) ? static_cast<size_t>(n) : 0;
}

}  // namespace

ledgrin::Result<std::string> require_non_empty(std::string_view value, std::string_view label) {
    for (size_t n; !value.empty() && (n = leading_space(value)) > 0;) value.remove_prefix(n);
    for (size_t n; !value.empty() && (n = trailing_space(value)) > 0;) value.remove_suffix(n);
    if (value.empty()) return ledgrin::Err(std::string(label) + " mag niet leeg zijn.");
    return std::string(value);
}

}  // namespace types
