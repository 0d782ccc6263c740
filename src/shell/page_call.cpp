#include "shell/page_call.h"

#include <algorithm>
#include <limits>

namespace shell {

namespace {

using types::Json;

// Reads the top-level "page" and "id" of a text that does not parse as a
// whole, up to the point where it fails, and whether it failed inside a text.
class CallerScan : public nlohmann::json_sax<Json> {
public:
    std::optional<std::string> page;
    std::optional<int64_t> id;
    bool failed_in_text = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t v) override {
        if (at_top("id")) id = v;
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override {
        if (at_top("id") && v <= static_cast<number_unsigned_t>(std::numeric_limits<int64_t>::max()))
            id = static_cast<int64_t>(v);
        return true;
    }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t& v) override {
        if (at_top("page")) page = v;
        return true;
    }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        // Only an object at the top holds a call.
        if (depth_ == 0) top_is_object_ = true;
        ++depth_;
        return true;
    }
    bool key(string_t& k) override {
        key_ = k;
        return true;
    }
    bool end_object() override { return end(); }
    bool start_array(std::size_t) override {
        ++depth_;
        return true;
    }
    bool end_array() override { return end(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& fault) override {
        // The lexer names every fault inside a text so: a lone surrogate
        // escape, a byte that is no UTF-8, a control character, a cut-off text.
        failed_in_text = std::string_view(fault.what()).find("invalid string") != std::string_view::npos;
        return false;
    }

private:
    int depth_ = 0;
    bool top_is_object_ = false;
    std::string key_;

    bool at_top(const char* key) const { return top_is_object_ && depth_ == 1 && key_ == key; }
    bool end() {
        --depth_;
        return true;
    }
};

std::optional<PageCall> read_whole(const Json& message) {
    if (!message.is_object()) return std::nullopt;
    auto page = message.find("page");
    auto id = message.find("id");
    if (page == message.end() || !page->is_string() || id == message.end()) return std::nullopt;
    auto number = types::read<int64_t>(*id);
    if (!number.ok()) return std::nullopt;
    PageCall call{page->get<std::string>(), *number, ledgrin::Err(kUnreadableCall)};
    auto name = message.find("name");
    if (name == message.end() || !name->is_string()) return call;
    auto args = message.find("args");
    call.command = CommandCall{name->get<std::string>(), args == message.end() ? Json::object() : *args};
    return call;
}

// The JSON text as the body of a single-quoted script string: only a
// backslash and an apostrophe need one, and both are rare in JSON text (its
// line and paragraph separators are allowed in a script's strings).
void append_quoted(std::string& out, std::string_view text) {
    size_t backslash = text.find('\\');
    size_t apostrophe = text.find('\'');
    size_t from = 0;
    for (;;) {
        const size_t at = std::min(backslash, apostrophe);
        if (at == std::string_view::npos) break;
        out.append(text, from, at - from);
        out += '\\';
        out += text[at];
        from = at + 1;
        if (at == backslash)
            backslash = text.find('\\', from);
        else
            apostrophe = text.find('\'', from);
    }
    out.append(text, from);
}

}  // namespace

std::optional<PageCall> read_page_call(std::string_view text) {
    Json message = Json::parse(text, nullptr, false);
    if (!message.is_discarded()) return read_whole(message);
    CallerScan scan;
    Json::sax_parse(text, &scan);
    if (!scan.page || !scan.id) return std::nullopt;
    return PageCall{*scan.page, *scan.id, ledgrin::Err(scan.failed_in_text ? kIllFormedText : kUnreadableCall)};
}

std::string answer_script(std::string_view page, int64_t id, const ledgrin::Result<types::JsonText>& result) {
    std::string script;
    script.reserve((result.ok() ? result->text.size() : result.error().size()) + page.size() + 80);
    script += "__ledgrinAnswer({\"page\":";
    types::write_json(script, page);
    script += ",\"id\":";
    types::write_json(script, id);
    if (result.ok()) {
        script += ",\"ok\":true,\"json\":'";
        append_quoted(script, result->text);
        script += '\'';
    } else {
        script += ",\"ok\":false,\"error\":";
        types::write_json(script, result.error());
    }
    script += "});";
    return script;
}

std::optional<std::string> waited_call_note(std::string_view command, int64_t id,
                                            std::chrono::steady_clock::duration waited, bool answered) {
    constexpr auto kLong = std::chrono::seconds(10);
    if (waited < kLong || command.starts_with("dialog_")) return std::nullopt;
    const std::string seconds = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count());
    const std::string call = "The page's call " + std::string(command) + " (#" + std::to_string(id) + ")";
    if (answered) return call + " was answered after " + seconds + " s";
    return call + " had no answer after " + seconds + " s, when the program ended";
}

}  // namespace shell
