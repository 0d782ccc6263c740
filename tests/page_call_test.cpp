// A call the page posts is answered whatever its text holds, as long as its
// page token and call id can be read; one that can't be run is answered with
// an error and runs nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "shell/page_call.h"

namespace {

using shell::kIllFormedText;
using shell::kUnreadableCall;
using shell::read_page_call;
using types::Json;

// The text the bridge script writes, page and id first.
std::string posted(const std::string& name, const std::string& args) {
    return R"({"page":"9f3a","id":41,"name":)" + name + R"(,"args":)" + args + "}";
}

// The command read from a text that names page "9f3a" and call 41.
ledgrin::Result<shell::CommandCall> command_of(const std::string& text) {
    auto call = read_page_call(text);
    EXPECT_TRUE(call.has_value());
    if (!call) return ledgrin::Err("not answered");
    EXPECT_EQ(call->page, "9f3a");
    EXPECT_EQ(call->id, 41);
    return std::move(call->command);
}

TEST(PageCall, AReadableCallGivesItsCommandAndArguments) {
    struct Case {
        const char* what;
        std::string text;
        std::string name;
        Json args;
    };
    const std::vector<Case> cases = {
        {"plain", posted(R"("get_invoice_lines")", R"({"invoiceId":"x"})"), "get_invoice_lines",
         {{"invoiceId", "x"}}},
        {"a surrogate pair", posted(R"("get_offerte")", R"({"offerteId":"a\ud83d\ude00b"})"), "get_offerte",
         {{"offerteId", "a\xF0\x9F\x98\x80" "b"}}},
        {"without arguments", R"({"page":"9f3a","id":41,"name":"get_company"})", "get_company", Json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto command = command_of(c.text);
        ASSERT_TRUE(command.ok()) << command.error();
        EXPECT_EQ(command->name, c.name);
        EXPECT_EQ(command->args, c.args);
    }
}

TEST(PageCall, ACallThatCantBeReadIsAnsweredWithAnError) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"lone high surrogate", posted(R"("get_invoice_lines")", R"({"invoiceId":"x\ud800y"})"), kIllFormedText},
        {"lone low surrogate deep inside",
         posted(R"("create_invoice_with_lines")", R"({"request":{"lines":[{"description":"a"},{"description":"\udc00"}]}})"),
         kIllFormedText},
        {"pair in the wrong order", posted(R"("get_offerte")", R"({"offerteId":"\udc00\ud800"})"), kIllFormedText},
        {"high surrogate at the end", posted(R"("update_offerte_defaults")", R"({"introText":"Hallo \ud83d"})"),
         kIllFormedText},
        {"in a key", posted(R"("get_company")", R"({"k\ud800":1})"), kIllFormedText},
        {"in the name", posted(R"("get_\ud800")", "{}"), kIllFormedText},
        {"a surrogate as UTF-8 bytes", posted(R"("get_offerte")", "{\"offerteId\":\"\xED\xA0\x80\"}"),
         kIllFormedText},
        {"a byte that is no UTF-8", posted(R"("get_offerte")", "{\"offerteId\":\"a\xFF\"}"), kIllFormedText},
        {"cut off", R"({"page":"9f3a","id":41,"name":"get_offerte","args":{"offerteId":1)", kUnreadableCall},
        {"more after the call", posted(R"("get_company")", "{}") + "]", kUnreadableCall},
        {"no name", R"({"page":"9f3a","id":41,"args":{}})", kUnreadableCall},
        {"a name that is no text", R"({"page":"9f3a","id":41,"name":7})", kUnreadableCall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto command = command_of(c.text);
        ASSERT_FALSE(command.ok());
        EXPECT_EQ(command.error(), c.error);
    }
}

TEST(PageCall, WithoutAReadablePageAndIdThereIsNoOneToAnswer) {
    const std::vector<std::string> texts = {
        "",
        "not json",
        R"(["9f3a",41])",
        R"({"page":"9f3a","name":"get_company"})",
        R"({"id":41,"name":"get_company"})",
        R"({"page":7,"id":41,"name":"get_company"})",
        R"({"page":"9f3a","id":"41","name":"get_company"})",
        R"({"page":"9f3a","id":4.5,"name":"get_company"})",
        R"({"page":"9f3a","id":9223372036854775808,"name":"get_company"})",
        // Read only up to the fault, and only at the top level.
        R"({"name":"get_\ud800","page":"9f3a","id":41})",
        R"({"page":"9f3a","id":9223372036854775808,"name":"get_\ud800"})",
        R"({"args":{"page":"9f3a","id":41},"name":"get_\ud800"})",
        R"({"page":"9f3a\ud800","id":41,"name":"get_company"})",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(read_page_call(text).has_value());
    }
}

// Only a call that waited long gets a line, so the log tells a slow answer
// and none at all from a quick one without a line per call; a dialog waits
// for the user as long as they like.
TEST(PageCall, OnlyACallThatWaitedLongIsNoted) {
    using std::chrono::milliseconds;
    struct Case {
        const char* command;
        milliseconds waited;
        bool answered;
        std::optional<std::string> note;
    };
    const std::vector<Case> cases = {
        {"get_invoices", milliseconds(40), true, std::nullopt},
        {"get_invoices", milliseconds(9999), true, std::nullopt},
        {"get_invoices", milliseconds(12500), true, "The page's call get_invoices (#41) was answered after 12 s"},
        {"get_invoices", milliseconds(200), false, std::nullopt},
        {"create_invoice_with_lines", milliseconds(600000), false,
         "The page's call create_invoice_with_lines (#41) had no answer after 600 s, when the program ended"},
        {"dialog_ask", milliseconds(60000), true, std::nullopt},
        {"dialog_open_file", milliseconds(60000), false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.waited.count()));
        EXPECT_EQ(shell::waited_call_note(c.command, 41, c.waited, c.answered), c.note);
    }
}

// A script string's body read as the page's engine reads it; absent when an
// unescaped quote would end it early.
std::optional<std::string> script_string(std::string_view body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\'') return std::nullopt;
        if (body[i] != '\\') {
            out += body[i];
            continue;
        }
        if (++i == body.size()) return std::nullopt;
        switch (body[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case '0': out += '\0'; break;
            default: out += body[i];
        }
    }
    return out;
}

// The page gets every answer exactly as the command wrote it, whatever its
// texts hold: quotes, backslashes and escapes of its own, the line and
// paragraph separators, characters beyond the BMP, a closing script tag.
TEST(PageCall, AnAnswerReachesThePageAsItsCommandWroteIt) {
    const std::vector<std::string> answers = {
        "null",
        "[]",
        R"({"notes":"Uren \"week\" 12\\13\n\tklaar","name":"'t Hoen's \\' bakkerij"})",
        "[\"regel\u2028scheiding\u2029alinea\",\"\xF0\x9F\x98\x80 \xE2\x82\xAC \xE6\xBC\xA2\"]",
        R"({"x":"</script><script>alert(1)</script>","nul":"a\u0000b","back":"\\\\'\\'"})",
        R"([1,-0.5,2147483648,1e-7,true,false,null,{"a":{"b":[]}}])",
    };
    const std::string head = R"(__ledgrinAnswer({"page":"9f3a","id":41,"ok":true,"json":')";
    const std::string tail = "'});";
    for (const auto& text : answers) {
        SCOPED_TRACE(text);
        const std::string script = shell::answer_script("9f3a", 41, types::JsonText(text));
        ASSERT_TRUE(script.starts_with(head) && script.ends_with(tail)) << script;
        const auto read = script_string(std::string_view(script).substr(head.size(), script.size() - head.size() - tail.size()));
        ASSERT_TRUE(read.has_value()) << script;
        EXPECT_EQ(*read, text);
    }
}

TEST(PageCall, AFailureReachesThePageAsItsText) {
    for (const std::string error : {"Factuur niet gevonden.", "Uren \"week\" \\ 'x' \xE2\x80\xA8 </script>"}) {
        SCOPED_TRACE(error);
        const std::string script = shell::answer_script("9f3a", 41, ledgrin::Err(error));
        ASSERT_TRUE(script.starts_with("__ledgrinAnswer(") && script.ends_with(");")) << script;
        const Json reply = Json::parse(script.substr(16, script.size() - 18));
        EXPECT_EQ(reply, Json({{"page", "9f3a"}, {"id", 41}, {"ok", false}, {"error", error}}));
    }
}

}  // namespace
