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

}  // namespace
