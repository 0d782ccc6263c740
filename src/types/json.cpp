/*
 * Writes JSON text by walking a value recursively, and reads scalars out of parsed JSON with
 * checks on kind and range. dump and the write_json overloads end in the same small writers, which
 * append to the caller's string, so a tree and a directly written value come out alike. The
 * readers return an error on a mismatch instead of throwing; its text comes from describe, which
 * has its own quoting and float form, separate from the JSON ones.
 */
#include "types/json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "util/utf8.h"

namespace types {

namespace {

// The library's own float output is not always the shortest form that reads
// back, so decimals are written here: shortest digits, plain notation for
// everyday magnitudes, and a whole value keeps ".0".
void write_double(std::string& out, double d) {
    // JSON has no number form for NaN or the infinities.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    const double mag = std::fabs(d);
    // Zero needs its own test because it lies below 1e-5. 1234.5 is written plainly, while 1e16
    // becomes 1e+16. The bounds also keep the text within buf: 1e300 in fixed notation would need
    // 301 digits.
    const bool plain = d == 0 || (mag >= 1e-5 && mag < 1e16);
    char buf[64];
    const auto res = plain ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed)
                           : std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    out += text;
    // Without the suffix 5.0 would be written as 5 and parse back as an integer. Text with an
    // exponent, such as 1e+16, already reads as a float.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// A JSON string: quotation mark and backslash escaped, control characters
// as their short escapes or \u00xx, everything else as its UTF-8 bytes; an
// invalid byte becomes U+FFFD instead of failing the answer.
void write_string(std::string& out, std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        // The plain run up to the next byte that needs a look goes in at once.
        size_t plain = i;
        while (plain < s.size()) {
            const unsigned char c = static_cast<unsigned char>(s[plain]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++plain;
        }
        out.append(s, i, plain - i);
        i = plain;
        // The run may have ended the string, and the code below needs one more byte to look at.
        if (i == s.size()) break;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // A negative length marks an invalid sequence. Only one byte is skipped then, so a
            // valid character right behind it is kept.
            const int n = util::utf8_sequence_length(s, i);
            if (n < 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(s, i, static_cast<size_t>(n));
                i += static_cast<size_t>(n);
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xf];
        }
        ++i;
    }
    out += '"';
}

template <class Int>
void write_integer(std::string& out, Int v) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters. to_chars writes no
    // terminator, so the end comes from res.ptr.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// A template so that one walk serves both Json and OJson; members come out in the order the given
// type iterates them. The recursion goes as deep as the value is nested.
template <class J>
void write_value(std::string& out, const J& v) {
    switch (v.type()) {
        case J::value_t::number_float: write_double(out, v.template get<double>()); break;
        case J::value_t::string: write_string(out, v.template get_ref<const std::string&>()); break;
        case J::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& el : v) {
                if (!first) out += ',';
                first = false;
                write_value(out, el);
            }
            out += ']';
            break;
        }
        case J::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                write_string(out, it.key());
                out += ':';
                write_value(out, it.value());
            }
            out += '}';
            break;
        }
        case J::value_t::number_integer: write_integer(out, v.template get<int64_t>()); break;
        // Kept apart from the signed case: a number above the int64_t maximum would turn negative
        // if fetched as int64_t.
        case J::value_t::number_unsigned: write_integer(out, v.template get<uint64_t>()); break;
        case J::value_t::boolean: out += v.template get<bool>() ? "true" : "false"; break;
        case J::value_t::null: out += "null"; break;
        // Binary and discarded values are left to the library.
        default: out += v.dump(); break;
    }
}

}  // namespace

std::string dump(const OJson& value) {
    std::string out;
    out.reserve(256);
    write_value(out, value);
    return out;
}

// These overloads append and do not clear out first, so calls can be chained to build one text.
void write_json(std::string& out, std::string_view v) { write_string(out, v); }
void write_json(std::string& out, bool v) { out += v ? "true" : "false"; }
void write_json(std::string& out, int32_t v) { write_integer(out, v); }
void write_json(std::string& out, int64_t v) { write_integer(out, v); }
void write_json(std::string& out, double v) { write_double(out, v); }
void write_json(std::string& out, const OJson& v) { write_value(out, v); }
void write_json(std::string& out, const Json& v) { write_value(out, v); }

namespace {

std::string debug_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u{";
                    if (c >= 0x10) out += hex[c >> 4];
                    out += hex[c & 0xf];
                    out += "}";
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += "\"";
    return out;
}

// Unlike write_double this names NaN and the infinities, and to_chars picks the shorter notation:
// 100000.0 gives 1e+05 and 5.0 gives 5.0.
std::string float_text(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

}  // namespace

// Scalars show their value, arrays and objects only their kind, so a large tree adds a single word
// to the error.
std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<int64_t>()) + "`";
        case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
        case Json::value_t::number_float: return "floating point `" + float_text(v.get<double>()) + "`";
        case Json::value_t::string: return "string " + debug_string(v.get_ref<const std::string&>());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

std::string invalid_type(const Json& found, const std::string& expected) {
    return "invalid type: " + describe(found) + ", expected " + expected;
}

// For a value of the right kind but outside the range; invalid_type covers the wrong kind.
std::string invalid_value(const Json& found, const std::string& expected) {
    return "invalid value: " + describe(found) + ", expected " + expected;
}

Result<std::string> Reader<std::string>::read(const Json& j) {
    if (!j.is_string()) return Err(invalid_type(j, "a string"));
    return j.get<std::string>();
}

// Nothing is converted: 0, 1 and "true" are refused.
Result<bool> Reader<bool>::read(const Json& j) {
    if (!j.is_boolean()) return Err(invalid_type(j, "a boolean"));
    return j.get<bool>();
}

namespace {
template <class T>
Result<T> read_integer(const Json& j, const char* kind) {
    // Unsigned has to be tested first, because is_number_integer is true for unsigned numbers as
    // well and a huge one would wrap when fetched as int64_t. Read as int32, 3000000000 gives
    // "invalid value: integer `3000000000`, expected int32". A float such as 5.0 matches neither
    // branch and ends as a type error.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        // The maximum is never negative, so the cast keeps its value and both sides compare as
        // unsigned.
        if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return Err(invalid_value(j, kind));
        return static_cast<T>(u);
    }
    if (j.is_number_integer()) {
        const int64_t i = j.get<int64_t>();
        if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
            return Err(invalid_value(j, kind));
        return static_cast<T>(i);
    }
    return Err(invalid_type(j, kind));
}
}  // namespace

Result<int32_t> Reader<int32_t>::read(const Json& j) { return read_integer<int32_t>(j, "int32"); }

Result<int64_t> Reader<int64_t>::read(const Json& j) { return read_integer<int64_t>(j, "int64"); }

// Integers are accepted too, so 2 reads as 2.0. Above 2^53 they may be rounded: 9007199254740993
// becomes 9007199254740992.
Result<double> Reader<double>::read(const Json& j) {
    if (j.is_number_float()) return j.get<double>();
    if (j.is_number_unsigned()) return static_cast<double>(j.get<uint64_t>());
    if (j.is_number_integer()) return static_cast<double>(j.get<int64_t>());
    return Err(invalid_type(j, "double"));
}

}  // namespace types
