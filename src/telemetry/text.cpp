/*
 * Cuts and trims text by scanning its bytes, and parses JSON while checking each object for
 * repeated keys. The parser's callback throws as soon as a key repeats, and the parse function
 * turns that throw and the library's own exceptions into error results.
 */
#include "telemetry/text.h"

#include <set>
#include <vector>

#include "util/utf8.h"

namespace telemetry {

namespace {

struct DuplicateKey {
    std::string key;
};

}  // namespace

std::string first_chars(std::string_view text, std::size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character already counted, so a cut falls only on
        // a byte that starts one: "é1" with count 1 is cut at byte 2.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen == count) return std::string(text.substr(0, i));
        ++seen;
    }
    return std::string(text);
}

std::string_view trim_whitespace(std::string_view text) {
    constexpr std::string_view ws = " \t\n\r\f\v";
    const size_t begin = text.find_first_not_of(ws);
    // Blank text has to leave here, because the subtraction below needs begin to be a real
    // position.
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(ws) - begin + 1);
}

ledgrin::Result<types::Json> parse_json_strict(std::string_view text) {
    using types::Json;
    // One key set per object still open, innermost last, so {"a":{"a":1}} passes and {"a":1,"a":2}
    // fails.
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
