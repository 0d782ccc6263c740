/*
 * Runs the update check against an HTTP server on loopback and compares its two outputs: the
 * answer as JSON text and what it writes to standard error. The fixture points LEDGRIN_SITE_URL at
 * its server, a test scripts the response before it triggers the request, and check() returns both
 * outputs as a pair. Refused manifests and failed fetches are expected as JSON null plus a line
 * that starts with [Updater]. One test goes through the shell's dispatcher instead, to cover the
 * command's table entry and the request as sent.
 */
#include <gtest/gtest.h>

#include "commands/telemetry/updater.h"
#include "shell/command_table.h"
#include "support/loopback_http.h"
#include "support/test_support.h"

using testing_support::LoopbackHttpServer;
using testing_support::ScopedEnv;
using testing_support::ScriptedResponse;

namespace {

struct UpdaterTest : ::testing::Test {
    LoopbackHttpServer server;
    // Members are initialised in declaration order, so this has to stay below server, whose
    // base_url() it reads.
    ScopedEnv site{"LEDGRIN_SITE_URL", server.base_url()};

    // The answer as JSON text, and what went to standard error.
    std::pair<std::string, std::string> check() {
        ::testing::internal::CaptureStderr();
        // Capture has to be running before this call and is ended right after it, so the text
        // holds only what the check itself wrote.
        const auto answer = commands::telemetry::check_for_update();
        std::string err = ::testing::internal::GetCapturedStderr();
        return {types::dump(types::to_json(answer)), err};
    }
};

// The search resumes behind the inserted text, so a replacement that contains the pattern isn't
// replaced again: "a" to "aa" turns "aba" into "aabaa". The pattern must not be empty, as it would
// match at every step and the loop would not end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

}  // namespace

TEST_F(UpdaterTest, ManifestIsAnsweredOrRefusedWithOneLineOnStandardError) {
    LoopbackHttpServer elsewhere;
    const std::string linux_entry = R"("linux":{"download_url":"https://ledgrin.nl/dl/ledgrin.deb"})";
    // A complete manifest that the size cases fill up with spaces. JSON allows whitespace after
    // the object, so only the length separates the two: limit - size + size is exactly 10485760
    // bytes and accepted, limit + size is over.
    const std::string padded = "{\"version\":\"1.0.0\"," + linux_entry + "}";
    struct Case {
        const char* label;
        ScriptedResponse response;
        std::string answer;  // "{base}" stands for the server's address
        // Passed through replace_all before the comparison, because the server's address is known
        // only at run time.
        std::string err;
    };
    // The rows fix how strict the parser is. An unknown key such as "x" is ignored and a stray
    // byte \xE9 in the notes becomes U+FFFD, but a malformed entry for another platform refuses
    // the whole manifest. A missing or null linux entry gets its own message, distinct from a
    // parse failure. Version "0.1.0" is handed back just as "9.9.9" is.
    const std::vector<Case> cases = {
        {"newer version with notes",
         {200, {}, R"({"version":"9.9.9","macos":{"download_url":"m"},)" + linux_entry + R"(,"release_notes":"Sneller","x":1})"},
         R"({"version":"9.9.9","download_url":"https://ledgrin.nl/dl/ledgrin.deb","release_notes":"Sneller"})", ""},
        {"older version, no notes, empty address",
         {200, {}, R"( {"version":"0.1.0","linux":{"download_url":""},"release_notes":null} )"},
         R"({"version":"0.1.0","download_url":"","release_notes":null})", ""},
        {"notes not UTF-8", {200, {}, "{\"version\":\"1\"," + linux_entry + ",\"release_notes\":\"caf\xE9!\"}"},
         R"({"version":"1","download_url":"https://ledgrin.nl/dl/ledgrin.deb","release_notes":"caf�!"})", ""},
        {"no entry for this platform", {200, {}, R"({"version":"1","macos":{"download_url":"m"}})"}, "null",
         "[Updater] No download URL for this platform in manifest\n"},
        {"entry for this platform null", {200, {}, R"({"version":"1","linux":null})"}, "null",
         "[Updater] No download URL for this platform in manifest\n"},
        {"entry without address", {200, {}, R"({"version":"1","linux":{}})"}, "null",
         "[Updater] Failed to parse manifest JSON: missing field `download_url`\n"},
        {"another platform's entry malformed", {200, {}, R"({"version":"1","windows":{"url":"w"},)" + linux_entry + "}"},
         "null", "[Updater] Failed to parse manifest JSON: missing field `download_url`\n"},
        {"entry of the wrong type", {200, {}, R"({"version":"1","linux":"x"})"}, "null",
         "[Updater] Failed to parse manifest JSON: invalid type: string \"x\", expected struct PlatformAsset\n"},
        {"not an object", {200, {}, R"("1.0.0")"}, "null",
         "[Updater] Failed to parse manifest JSON: invalid type: string \"1.0.0\", expected struct RawManifest\n"},
        {"no version", {200, {}, "{" + linux_entry + "}"}, "null",
         "[Updater] Failed to parse manifest JSON: missing field `version`\n"},
        {"repeated key", {200, {}, R"({"version":"1","version":"2",)" + linux_entry + "}"}, "null",
         "[Updater] Failed to parse manifest JSON: duplicate field `version`\n"},
        {"exactly 10 MiB", {200, {}, padded + std::string(commands::telemetry::kManifestLimit - padded.size(), ' ')},
         R"({"version":"1.0.0","download_url":"https://ledgrin.nl/dl/ledgrin.deb","release_notes":null})", ""},
        {"over 10 MiB", {200, {}, padded + std::string(commands::telemetry::kManifestLimit, ' ')}, "null",
         "[Updater] Failed to read manifest body: response body exceeds 10485760 bytes\n"},
        {"not found", {404, {}, "<html>"}, "null",
         "[Updater] Failed to fetch manifest: {base}/bin/latest.json: status code 404\n"},
        {"redirect to plain http", {302, {{"Location", elsewhere.base_url() + "/latest.json"}}, ""}, "null",
         "[Updater] Failed to fetch manifest: {base}/bin/latest.json: redirect to " + elsewhere.base_url() +
             "/latest.json refused\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one server, so the response must be replaced before each check().
        server.respond(c.response);
        const auto [answer, err] = check();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(err, replace_all(c.err, "{base}", server.base_url()));
    }
    // The redirect case names this second server, so an empty request list shows that the redirect
    // was refused without being followed.
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(UpdaterTest, TextThatIsNotJsonGivesTheParserPosition) {
    server.respond({200, {}, "{\"version\":\"1\",\n<html>"});
    const auto [answer, err] = check();
    EXPECT_EQ(answer, "null");
    // rfind with position 0 can match only at the start, which makes this a prefix test; the
    // parser's wording after the position is left open.
    EXPECT_EQ(err.rfind("[Updater] Failed to parse manifest JSON: parse error at line 2, column 1", 0), 0u) << err;
}

TEST_F(UpdaterTest, ManifestIsFetchedWithAPlainGetOnAWorker) {
    server.respond({200, {}, R"({"version":"2.0.0","linux":{"download_url":"d"}})"});
    testing_support::TestApp t;
    const auto table = shell::command_table();
    const auto entry = std::find_if(table.begin(), table.end(), [](const auto& e) { return e.name == "check_for_update"; });
    // Stops the test here if the command isn't registered, since the next line dereferences the
    // iterator.
    ASSERT_NE(entry, table.end());
    EXPECT_TRUE(entry->on_worker);
    shell::Dispatcher d{t.app, table};
    auto r = testing_support::call(d, "check_for_update");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(types::dump(*r), R"({"version":"2.0.0","download_url":"d","release_notes":null})");

    const auto req = server.requests().at(0);
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.target, "/bin/latest.json");
    EXPECT_EQ(req.headers.size(), 2u) << "only the client's own Host and Accept";
}

TEST_F(UpdaterTest, UnreachableSiteAnswersNull) {
    std::string closed;
    {
        // Borrows an address that was really bound, then gives it up at the end of the block, so
        // the check finds no listener there.
        LoopbackHttpServer gone;
        closed = gone.base_url();
    }
    // Set after the fixture's own value, so this is the address that check() reads.
    ScopedEnv site_gone{"LEDGRIN_SITE_URL", closed};
    const auto [answer, err] = check();
    EXPECT_EQ(answer, "null");
    EXPECT_EQ(err.rfind("[Updater] Failed to fetch manifest: " + closed + "/bin/latest.json: ", 0), 0u) << err;
}
