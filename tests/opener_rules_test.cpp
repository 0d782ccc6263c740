/*
 * Runs the url check and the path check over tables of allowed and refused input, and pins the
 * exact refusal text, which repeats the input unchanged. The path test builds a small tree in a
 * temporary folder, because its answers depend on where links and `..` parts really lead.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/opener_rules.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using namespace shell;

// A known scheme is not enough: `https:/` with one slash, upper-case `HTTPS` and a line break
// later in a good url are all refused.
TEST(OpenerRules, OnlyMailPhoneAndWebUrls) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://ledgrin.example/start", true},
        {"http://127.0.0.1:8080/x", true},
        {"mailto:info@example.nl", true},
        {"tel:+31201234567", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS://example.nl", false},
        {"ftp://example.nl", false},
        {"https:/example.nl", false},
        {"https://example.nl/\nrm -rf", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases) {
        auto r = check_open_url(url);
        EXPECT_EQ(r.ok(), allowed) << url;
        if (!allowed) {
            EXPECT_EQ(r.error(), "Not allowed to open url " + url);
        }
    }
}

TEST(OpenerRules, OnlyFilesUnderTheHomeFolder) {
    testing_support::TempDir dir;
    // The sibling `anna2` begins with the same letters as the home folder, so comparing paths as
    // plain text would let its file through.
    const fs::path home = dir / "anna";
    testing_support::write_text(home / "Bonnen" / "bon.pdf", "%PDF");
    testing_support::write_text(dir / "anna2" / "x.pdf", "%PDF");
    fs::create_symlink("/etc", home / "etc-link");
    // A path that does not exist yet may pass, but the home folder itself and relative paths may
    // not.
    const std::vector<std::pair<std::string, bool>> cases = {
        {(home / "Bonnen" / "bon.pdf").string(), true},
        {(home / "Bonnen").string(), true},
        {(home / "not-yet-there.pdf").string(), true},
        {(home / "Bonnen" / ".." / "Bonnen" / "bon.pdf").string(), true},
        {home.string(), false},
        {(dir / "anna2" / "x.pdf").string(), false},
        {(home / ".." / "anna2" / "x.pdf").string(), false},
        {(home / "etc-link" / "passwd").string(), false},
        {"/etc/passwd", false},
        {"Bonnen/bon.pdf", false},
        {"", false},
    };
    for (const auto& [path, allowed] : cases) {
        auto r = check_open_path(path, home);
        EXPECT_EQ(r.ok(), allowed) << path;
        if (!allowed) {
            EXPECT_EQ(r.error(), "Not allowed to open path " + path);
        }
    }
    // An allowed path comes back in resolved form, not as it was typed.
    EXPECT_EQ(*check_open_path((home / "Bonnen" / ".." / "Bonnen" / "bon.pdf").string(), home),
              fs::canonical(home / "Bonnen" / "bon.pdf"));
    EXPECT_TRUE(check_open_path((home / "Bonnen" / "bon.pdf").string(), home.string() + "/").ok());
}
