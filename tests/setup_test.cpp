/*
 * Runs the application's set-up step on temporary folders and checks what it leaves behind: the
 * log lines, whether the database is open, the files in the attachments folder and the crash hook.
 * Each test first prepares the folders and, where needed, a config.json, because set-up reads them
 * when it runs. A start without a usable database still has to finish.
 */
#include <gtest/gtest.h>

#include <set>

#include "commands/data_folder/file_management.h"
#include "database/database.h"
#include "database/sqlite.h"
#include "shell/crash_log.h"
#include "shell/setup.h"
#include "support/test_support.h"

using testing_support::write_text;

namespace {

// Splits the log into lines and drops what comes before the first "] " on each, so the expected
// texts start at the level, such as "[INFO] Application started". It relies on every line, the
// last included, ending in a newline and holding that separator.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        out.push_back(line.substr(line.find("] ") + 2));
        start = end + 1;
    }
    return out;
}

struct SetupTest : ::testing::Test {
    testing_support::TestApp t;
    // The set-up step installs the process-wide crash hook; put back the one
    // the test process had.
    crash::Hook saved = crash::current_hook();
    void TearDown() override { crash::exchange_hook(saved); }
};

// Shared by two tests, so a missing config and an unreadable database must give exactly the same
// log.
const std::vector<std::string> kOnboarding = {"[INFO] Application started",
                                              "[INFO] Database not initialized - onboarding required"};

}  // namespace

TEST_F(SetupTest, WithoutConfigTheStateStaysEmptyAndOnboardingIsLogged) {
    testing_support::set_up_app(t.app);
    EXPECT_EQ(lines(t.log_text()), kOnboarding);
    EXPECT_FALSE(t.app.database().is_open());
    // The callback would succeed, so the error can only come from the closed database.
    auto r = t.app.database().with_db([](db::Connection&) { return ledgrin::Result<int>(1); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Database niet beschikbaar. Herstart de app.");
}

TEST_F(SetupTest, ADatabaseThatCannotBeOpenedLogsTheSameWithoutItsReason) {
    const auto data = t.root / "data-folder";
    // The text takes the place of the database file, so the config is valid and it is the opening
    // that fails.
    write_text(data / "ledgrin.db", "this is not a database, just text that is long enough to be read as a header");
    write_text(t.config_dir() / "config.json", R"({"data_path":")" + data.string() + R"(","initialized":true})");
    testing_support::set_up_app(t.app);
    EXPECT_EQ(lines(t.log_text()), kOnboarding);
    EXPECT_FALSE(t.app.database().is_open());
}

TEST_F(SetupTest, ConfiguredDatabaseIsOpenedIntoTheState) {
    const auto data = t.root / "data-folder";
    std::filesystem::create_directories(data);
    // SQLite doesn't create folders, so the data folder is made first. The connection is a
    // temporary and is gone before set-up opens the same file.
    ASSERT_TRUE(db::Connection::open(data / "ledgrin.db").ok());
    write_text(t.config_dir() / "config.json", R"({"data_path":")" + data.string() + R"(","initialized":true})");
    testing_support::set_up_app(t.app);
    EXPECT_EQ(lines(t.log_text()), (std::vector<std::string>{"[INFO] Application started", "[INFO] Database initialized"}));
    EXPECT_TRUE(t.app.database().is_open());
}

// Removal goes by the prefix at the start of the name and applies to files only. A folder with
// that prefix stays, and so does a file whose name merely resembles it.
TEST_F(SetupTest, StartRemovesThePartialCopiesAnEarlierRunLeftAndNothingElse) {
    const auto attachments = t.root / "data-folder" / "attachments";
    const std::string partial = commands::data_folder::kPartialCopyPrefix;
    write_text(attachments / (partial + "5f0c1f9e-bon.pdf"), "half a receipt");
    write_text(attachments / (partial + "77aa.png"), "half a logo");
    write_text(attachments / "5f0c1f9e-bon.pdf", "a whole receipt");
    write_text(attachments / "partial-named-by-the-user.png", "kept");
    write_text(attachments / (partial + "folder") / "inside.pdf", "kept");
    write_text(t.config_dir() / "config.json",
               R"({"data_path":")" + (t.root / "data-folder").string() + R"(","initialized":true})");
    testing_support::set_up_app(t.app);
    std::set<std::string> left;
    // Directory order isn't specified, so the names are gathered in a set before comparing.
    for (const auto& e : std::filesystem::directory_iterator(attachments)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"5f0c1f9e-bon.pdf", "partial-named-by-the-user.png", partial + "folder"}));
}

TEST_F(SetupTest, ALogFolderThatCannotBeMadeDoesNotStopTheStart) {
    // A regular file sits where a folder is needed, so "blocked/logs" can't be created.
    write_text(t.root / "blocked", "a file where the log folder's parent should be");
    app::Folders folders;
    folders.config = t.root / "config";
    folders.log = t.root / "blocked" / "logs";
    // A second application is built because the log folder is fixed by the folders handed in, and
    // the one in t has a usable folder.
    app::AppHandle app(folders);
    testing_support::set_up_app(app);
    EXPECT_FALSE(app.database().is_open());
    EXPECT_NE(crash::current_hook(), saved);  // the set-up went on to the crash-log hook
}
