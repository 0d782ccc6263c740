/*
 * Turns stored values and user text into pieces of Typst markup. The date, number, money and VAT
 * functions first build plain text and then pass it through typst_escape, so their results must
 * not be escaped a second time. The number functions format the absolute value and leave sign,
 * grouping and separators to written. Text is walked as UTF-8 through decode_at, so that Unicode
 * spaces and line ends are recognised too, and a malformed byte still moves the walk forward by
 * one.
 */
#include "pdf/format.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace pdf::format {

namespace {

// Decodes the UTF-8 character at `i`; `len` receives its byte length. A
// malformed byte decodes as U+FFFD with length 1.
char32_t decode_at(std::string_view s, size_t i, size_t& len) {
    // The caller must make sure that i lies inside the text; no check is made here.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        len = 1;
        return b0;
    }
    size_t n = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        len = 1;
        return 0xFFFD;
    }
    // A character cut off by the end of the text counts as one malformed byte, so the loop below
    // never reads past the end.
    if (i + n > s.size()) {
        len = 1;
        return 0xFFFD;
    }
    // Each following byte adds six bits: E2 80 A8 starts as 2, becomes 0x80 and ends as 0x2028,
    // the line separator.
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            len = 1;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    len = n;
    return cp;
}

// The characters Typst's markup reads as the end of a line.
bool is_newline(char32_t c) {
    return c == '\n' || c == 0x0B || c == 0x0C || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Unicode White_Space, which is what the engine checks after a list or
// heading marker.
bool is_whitespace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == ' ' || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// All of these are ASCII, so the first byte of a longer UTF-8 character never matches. The slash
// is among them because two of them, or one with a star, open a comment, and one at a line start
// opens a term.
bool is_markup_char(char c) {
    switch (c) {
        case '#': case '$': case '%': case '&': case '*': case '<': case '>': case '@': case '[':
        case '\\': case ']': case '^': case '_': case '`': case '{': case '}': case '~': case '/':
            return true;
        default:
            return false;
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when position `i` is the end of the text or holds white space (a line
// end included): what must follow a marker for it to count as one.
bool space_or_end(std::string_view s, size_t i) {
    if (i >= s.size()) return true;
    size_t len = 0;
    return is_whitespace(decode_at(s, i, len));
}

std::string_view trim_whitespace(std::string_view s) {
    size_t begin = 0;
    while (begin < s.size()) {
        size_t len = 0;
        if (!is_whitespace(decode_at(s, begin, len))) break;
        begin += len;
    }
    // Marks the end of the last character that isn't white space, found going forward because
    // UTF-8 is decoded from its first byte. Text of white space alone gives an empty view. The
    // result points into the argument and lives no longer than it.
    size_t end = begin;
    for (size_t i = begin; i < s.size();) {
        size_t len = 0;
        const bool ws = is_whitespace(decode_at(s, i, len));
        i += len;
        if (!ws) end = i;
    }
    return s.substr(begin, end - begin);
}

// The scan goes on behind each hit, so inserted text is not searched again. The token must not be
// empty, since the scan advances by its length.
std::string replace_all(std::string text, std::string_view token, std::string_view with) {
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = text.find(token, pos)) != std::string::npos; pos = hit + token.size()) {
        out.append(text, pos, hit - pos);
        out.append(with);
    }
    out.append(text, pos, std::string::npos);
    return out;
}

// Splits at every occurrence of `sep`, scanning left to right without
// overlap; empty pieces are kept.
std::vector<std::string_view> split(std::string_view text, std::string_view sep) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    for (size_t hit; (hit = text.find(sep, pos)) != std::string_view::npos; pos = hit + sep.size()) {
        parts.push_back(text.substr(pos, hit - pos));
    }
    // The rest is added even when empty, so there is at least one part: empty text gives one empty
    // part.
    parts.push_back(text.substr(pos));
    return parts;
}

std::string decimal(int value) {
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `digits`, an unsigned decimal text such as "1234.5", with the company's
// separators, grouped in threes, after a minus sign when `negative`;
// escaped for content.
std::string written(std::string_view digits, bool negative, const NumberFormat& fmt) {
    const size_t point = digits.find('.');
    const std::string_view integer = digits.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : digits.substr(point + 1);

    std::string out;
    if (negative) out += '-';
    for (size_t k = 0; k < integer.size(); ++k) {
        // Puts a separator where the digits left are a multiple of three: in 1234567 before the 2
        // (six left) and the 5 (three left). The test on k keeps 123456 from starting with one.
        if (k > 0 && (integer.size() - k) % 3 == 0) out += fmt.thousands_separator;
        out += integer[k];
    }
    // Without decimals the decimal separator is left out as well.
    if (!fraction.empty()) {
        out += fmt.decimal_separator;
        out += fraction;
    }
    // The separators are company settings and may hold markup characters, so the whole text is
    // escaped, not just the digits.
    return typst_escape(out);
}

}  // namespace

std::string typst_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    bool line_start = true;
    size_t i = 0;
    while (i < text.size()) {
        // Runs once at the start of each line to guard a marker, then leaves the current character
        // to the ordinary path below, which escapes it if needed.
        if (line_start) {
            line_start = false;
            // Indentation may stand before a marker.
            while (i < text.size()) {
                size_t len = 0;
                const char32_t c = decode_at(text, i, len);
                // Stops at a line end, so that the ordinary path handles it and sets line_start
                // again for the next line.
                if (!is_whitespace(c) || is_newline(c)) break;
                out.append(text.substr(i, len));
                i += len;
            }
            // Text that ends in indentation has no character left to look at.
            if (i >= text.size()) break;
            const char c = text[i];
            if (c == '=') {
                size_t run = i;
                while (run < text.size() && text[run] == '=') ++run;
                // One backslash before the first sign is enough to break a heading: "== A" becomes
                // "\== A", while "==A" is no heading and stays as it is.
                if (space_or_end(text, run)) out += '\\';
            } else if (c == '-' || c == '+') {
                if (space_or_end(text, i + 1)) out += '\\';
            } else if (is_digit(c)) {
                size_t run = i;
                while (run < text.size() && is_digit(text[run])) ++run;
                // The backslash goes between number and mark: "12. A" becomes "12\. A". An amount
                // such as "1.234" has no space after the point and is left alone.
                if (run < text.size() && (text[run] == '.' || text[run] == ')') && space_or_end(text, run + 1)) {
                    out.append(text.substr(i, run - i));
                    out += '\\';
                    i = run;
                }
            }
            continue;
        }
        size_t len = 0;
        const char32_t cp = decode_at(text, i, len);
        if (is_newline(cp)) {
            out.append(text.substr(i, len));
            i += len;
            // A carriage return with a line feed counts as one line end.
            if (cp == '\r' && i < text.size() && text[i] == '\n') out += text[i++];
            line_start = true;
            continue;
        }
        const char c = text[i];
        if (is_markup_char(c) || (c == '?' && i > 0 && text[i - 1] == '-')) out += '\\';
        out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

std::string typst_escape_multiline(std::string_view text) {
    std::string out;
    bool first_paragraph = true;
    // The text is split before it is escaped, so the breaks added here stay markup. With three
    // line feeds in a row the first two make the paragraph break, and the third becomes a forced
    // line break at the start of the next paragraph.
    for (std::string_view paragraph : split(text, "\n\n")) {
        if (!first_paragraph) out += "\n\n";
        first_paragraph = false;
        bool first_line = true;
        for (std::string_view line : split(paragraph, "\n")) {
            if (!first_line) out += " \\\n";
            first_line = false;
            out += typst_escape(line);
        }
    }
    return out;
}

// Inside a literal the markup characters have no meaning, so the backslashes of typst_escape would
// be wrong there.
std::string typst_escape_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

NumberFormat number_format_of(const types::Company& company) {
    return NumberFormat{company.decimal_separator, company.thousands_separator, company.currency_symbol};
}

std::string format_date(std::string_view date, std::string_view pattern) {
    // Without a T, find gives npos and the whole text is kept.
    const std::string_view day = date.substr(0, date.find('T'));
    const auto parts = split(day, "-");
    // Gives back the full input, including a time part. Just the number of parts is checked, not
    // that they are digits.
    if (parts.size() != 3) return typst_escape(date);
    std::string out(pattern);
    out = replace_all(std::move(out), "YYYY", parts[0]);
    out = replace_all(std::move(out), "MM", parts[1]);
    out = replace_all(std::move(out), "DD", parts[2]);
    // Literal characters of the pattern are escaped too: 2024-03-05 with "DD/MM/YYYY" becomes
    // "05\/03\/2024", which prints with plain slashes.
    return typst_escape(out);
}

// The largest double has 309 digits before the point, so the buffer has room for them, the point
// and the decimals. The sign is passed on separately; negative zero is not below zero and prints
// without a minus.
std::string format_number(double value, unsigned decimals, const NumberFormat& fmt) {
    // Fixed notation, correctly rounded from the double's exact value, ties to even.
    std::vector<char> buf(std::numeric_limits<double>::max_exponent10 + 8 + decimals);
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed, decimals);
    return written(std::string_view(buf.data(), static_cast<size_t>(res.ptr - buf.data())), value < 0, fmt);
}

std::string format_number(double value, unsigned decimals, const types::Company& company) {
    return format_number(value, decimals, number_format_of(company));
}

std::string format_quantity(double value, const NumberFormat& fmt) {
    // The shortest decimal that reads back as the stored number: every
    // decimal the quantity holds, none that its binary form adds.
    char buf[std::numeric_limits<double>::max_exponent10 - std::numeric_limits<double>::min_exponent10 +
             std::numeric_limits<double>::max_digits10 + 8];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string digits(buf, res.ptr);
    // A whole number comes without a point; adding one lets the count below work: "2" becomes
    // "2.", has no decimals and is filled up to "2.00". "0.125" already has three and stays.
    if (digits.find('.') == std::string::npos) digits += '.';
    const size_t decimals = digits.size() - digits.find('.') - 1;
    if (decimals < 2) digits.append(2 - decimals, '0');
    return written(digits, value < 0, fmt);
}

std::string format_quantity(double value, const types::Company& company) {
    return format_quantity(value, number_format_of(company));
}

std::string format_currency(int64_t cents, const types::Company& company) {
    return format_currency(cents, number_format_of(company));
}

std::string format_currency(int64_t cents, const NumberFormat& fmt) {
    // The symbol is escaped by itself because format_number has already escaped the amount: a
    // dollar sign becomes "\$", and 123456 cents go in as 1234.56.
    return typst_escape(trim_whitespace(fmt.currency_symbol)) +
           format_number(static_cast<double>(cents) / 100.0, 2, fmt);
}

// Takes no company settings, so the decimal mark is a point whatever separators the company uses.
std::string format_vat_rate(double rate) {
    char buf[512];
    // Adding zero turns -0 into 0.
    const auto res = std::to_chars(buf, buf + sizeof buf, rate + 0.0, std::chars_format::fixed);
    return typst_escape(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
}

std::string hex_to_typst_rgb(std::string_view colour) {
    const std::string fallback = "rgb(0, 0, 0)";
    const size_t start = colour.find_first_not_of('#');
    // Empty text, or nothing but "#", leaves no digits and ends in the fallback.
    const std::string_view hex = start == std::string_view::npos ? std::string_view{} : colour.substr(start);
    std::string six;
    if (hex.size() == 3) {
        // Doubles each digit, so "3af" becomes "33aaff".
        for (char c : hex) six.append(2, c);
    } else if (hex.size() == 6) {
        six = hex;
    } else {
        return fallback;
    }
    int values[3];
    for (int k = 0; k < 3; ++k) {
        const int hi = hex_value(six[2 * k]);
        const int lo = hex_value(six[2 * k + 1]);
        if (hi < 0 || lo < 0) return fallback;
        // Two digits make a value from 0 to 255: "3b" is 3 * 16 + 11 = 59. The result is built
        // from these numbers alone, so no input text reaches the markup.
        values[k] = hi * 16 + lo;
    }
    return "rgb(" + decimal(values[0]) + ", " + decimal(values[1]) + ", " + decimal(values[2]) + ")";
}

}  // namespace pdf::format
