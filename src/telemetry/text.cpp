#include "telemetry/text.h"

#include <set>
#include <vector>

namespace telemetry {

namespace {

// Length of the valid UTF-8 sequence at s[i], or minus the length of the
// longest invalid prefix there (which counts as one bad character).
int sequence_length(std::string_view s, size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    int need = 0;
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
        if (j >= s.size()) return -static_cast<int>(j - i);
        const auto b = static_cast<unsigned char>(s[j]);
        if (b < lo || b > hi) return -static_cast<int>(j - i);
        lo = 0x80, hi = 0xBF;
    }
    return need + 1;
}

struct DuplicateKey {
    std::string key;
};

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const int n = sequence_length(bytes, i);
        if (n < 0) return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const int n = sequence_length(bytes, i);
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

std::string first_chars(std::string_view text, std::size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen == count) return std::string(text.substr(0, i));
        ++seen;
    }
    return std::string(text);
}

std::string_view trim_whitespace(std::string_view text) {
    constexpr std::string_view ws = " \t\n\r\f\v";
    const size_t begin = text.find_first_not_of(ws);
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(ws) - begin + 1);
}

ledgrin::Result<types::Json> parse_json_strict(std::string_view text) {
    using types::Json;
    std::vector<std::set<std::string>> open_objects;
    const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                open_objects.emplace_back();
                break;
            case Json::parse_event_t::key:
                if (!open_objects.back().insert(parsed.get<std::string>()).second)
                    throw DuplicateKey{parsed.get<std::string>()};
                break;
            case Json::parse_event_t::object_end:
                open_objects.pop_back();
                break;
            default:
                break;
        }
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), watch);
    } catch (const DuplicateKey& d) {
        return ledgrin::Err("duplicate field `" + d.key + "`");
    } catch (const Json::exception& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag.
        std::string_view what = e.what();
        const size_t tag_end = what.find("] ");
        if (!what.empty() && what.front() == '[' && tag_end != std::string_view::npos) what.remove_prefix(tag_end + 2);
        return ledgrin::Err(std::string(what));
    }
}

}  // namespace telemetry
