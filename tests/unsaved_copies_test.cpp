// The copies no record names yet: noted from before their first byte, and
// removed at the end of the program and at the next start unless a record of
// their own data folder names them by then. A file that was never noted stays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <future>
#include <set>

#include "commands/data_folder/file_management.h"
#include "commands/data_folder/unsaved_copies.h"
#include "logger/logger.h"
#include "shell/command_thread.h"
#include "shell/crash_log.h"
#include "shell/setup.h"
#include "support/expense_db.h"
#include "util/files.h"

namespace {

namespace fs = std::filesystem;
using commands::data_folder::kUnsavedCopiesNote;
using testing_support::read_text;
using testing_support::write_text;
using types::Json;

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// The log's lines that speak of attachments, without their time stamps.
std::vector<std::string> attachment_lines(const std::string& log) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < log.size()) {
        const size_t end = log.find('\n', start);
        const std::string line = log.substr(start, end - start);
        const std::string text = line.substr(line.find("] ") + 2);
        if (text.find("Attachment") != std::string::npos) out.push_back(text);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

struct UnsavedCopies : expense_test::ExpenseDb {
    fs::path attachments = data / "attachments";
    fs::path note = data / kUnsavedCopiesNote;
    fs::path picked = t.root / "picked";
    // The set-up step installs the process-wide crash hook; put back the one
    // the test process had.
    crash::Hook saved_hook = crash::current_hook();

    void SetUp() override {
        ExpenseDb::SetUp();
        ASSERT_TRUE(logger::init_logger(t.app.log_dir()).ok());
        fs::create_directories(picked);
    }
    void TearDown() override { crash::exchange_hook(saved_hook); }

    std::string noted() { return fs::exists(note) ? read_text(note) : std::string(); }

    std::string create_expense(const std::optional<std::string>& receipt) {
        Json expense = {{"id", ""}, {"company_id", expense_test::kCompany}, {"business_id", nullptr},
                        {"date", "2026-03-02"}, {"description", "Bon"}, {"amount", 1000}, {"vat_amount", 210},
                        {"category", "other"}, {"payment_method", "cash"}, {"notes", nullptr},
                        {"paid_at", nullptr}, {"created_at", ""}};
        expense["receipt_path"] = receipt ? Json(*receipt) : Json(nullptr);
        return ok("create_expense_with_lines", {{"request", {{"expense", expense}, {"lines", Json::array()}}}})["id"].get<std::string>();
    }
};

}  // namespace

// As after a run that was killed: what it noted and no record names goes at
// the next start, and nothing else does, also where the database (brought
// back from an older backup) names fewer files than the folder holds.
TEST_F(UnsavedCopies, TheStartRemovesOnlyNotedCopiesThatNoRecordNames) {
    for (const char* name : {"receipt.pdf", "logo.png", "chosen.pdf", "chosen too.jpg", "older.pdf", "older-logo.png"})
        write_text(attachments / name, name);
    fs::create_directories(attachments / "folder.pdf");
    (void)create_expense("attachments/receipt.pdf");
    sql("UPDATE companies SET logo_path = 'attachments/logo.png'");
    write_text(note,
               "attachments/receipt.pdf\nattachments/chosen.pdf\nattachments/logo.png\nattachments/gone.pdf\n"
               "attachments/folder.pdf\nattachments/../ledgrin.db\nattachments/chosen too.jpg\n");

    testing_support::set_up_app(t.app);

    EXPECT_EQ(names_in(attachments),
              (std::set<std::string>{"receipt.pdf", "logo.png", "older.pdf", "older-logo.png", "folder.pdf"}));
    // A copy that could not be removed is tried again at the next clean-up.
    EXPECT_EQ(noted(), "attachments/folder.pdf\n");
    EXPECT_EQ(attachment_lines(t.log_text()),
              (std::vector<std::string>{
                  "[INFO] Attachment removed, as no record names it: attachments/chosen.pdf",
                  "[WARN] Attachment not removed: attachments/folder.pdf: Failed to delete file: Is a directory (os error 21)",
                  "[INFO] Attachment removed, as no record names it: attachments/chosen too.jpg",
              }));
    EXPECT_TRUE(t.app.database().is_open());
    EXPECT_EQ(count("SELECT count(*) FROM expenses"), 1);

    // Once the folder is gone the note goes with its last line.
    fs::remove(attachments / "folder.pdf");
    testing_support::set_up_app(t.app);
    EXPECT_FALSE(fs::exists(note));
}

// What the records say is read from the database of the note's own folder;
// without one to read, every noted copy stays.
TEST_F(UnsavedCopies, WithoutTheFoldersOwnDatabaseToReadNothingIsRemoved) {
    write_text(attachments / "receipt.pdf", "r");
    (void)create_expense("attachments/receipt.pdf");
    const std::string note_text = "attachments/receipt.pdf\n";
    write_text(note, note_text);

    // The database open now is another folder's, which names nothing: as
    // after a switch to this folder whose reopening failed.
    const fs::path elsewhere = t.root / "elsewhere";
    fs::create_directories(elsewhere);
    ASSERT_TRUE(db::Connection::open(elsewhere / "ledgrin.db")->exec(database::kSchemaSql).ok());
    auto other = database::Database::open_file(elsewhere / "ledgrin.db");
    ASSERT_TRUE(other.ok()) << other.error();
    t.app.database().replace(std::move(other).value());
    commands::data_folder::remove_unsaved_copies(t.app);
    EXPECT_TRUE(fs::exists(attachments / "receipt.pdf"));

    // No database there to read, or none that reads as one.
    write_text(attachments / "chosen.pdf", "c");
    write_text(note, "attachments/chosen.pdf\n");
    fs::remove(data / "ledgrin.db");
    commands::data_folder::remove_unsaved_copies(t.app);
    write_text(data / "ledgrin.db", "this is not a database, just text that is long enough to be read as a header");
    commands::data_folder::remove_unsaved_copies(t.app);
    EXPECT_TRUE(fs::exists(attachments / "chosen.pdf"));
    EXPECT_EQ(noted(), "attachments/chosen.pdf\n");
    EXPECT_TRUE(attachment_lines(t.log_text()).empty());
}

namespace {

// What the note held at each write of a copy.
std::vector<std::string> noted_while_writing;
fs::path watched_note;

ssize_t watching_write(int fd, const void* data, size_t size) {
    noted_while_writing.push_back(testing_support::read_text(watched_note));
    return ::write(fd, data, size);
}

ssize_t full_disk_write(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

}  // namespace

TEST_F(UnsavedCopies, ACopyIsNotedBeforeItsFirstByteAndAFailedOrDeletedOneIsNoLonger) {
    write_text(picked / "bon.pdf", std::string(300000, 'b'));  // several writes
    watched_note = note;
    noted_while_writing.clear();
    std::string first;
    {
        commands::data_folder::ScopedCopyWrite watch(&watching_write);
        first = ok("copy_attachment", {{"sourcePath", (picked / "bon.pdf").string()}}).get<std::string>();
    }
    ASSERT_GT(noted_while_writing.size(), 1u);
    for (const auto& seen : noted_while_writing) EXPECT_EQ(seen, first + "\n");
    const std::string second = ok("copy_attachment", {{"sourcePath", (picked / "bon.pdf").string()}}).get<std::string>();
    EXPECT_EQ(noted(), first + "\n" + second + "\n");

    {
        commands::data_folder::ScopedCopyWrite full(&full_disk_write);
        EXPECT_EQ(error("copy_attachment", {{"sourcePath", (picked / "bon.pdf").string()}}), util::kDiskFull);
    }
    EXPECT_EQ(noted(), first + "\n" + second + "\n");

    ok("delete_attachment", {{"relativePath", first}});
    EXPECT_EQ(noted(), second + "\n");
    EXPECT_FALSE(fs::exists(data / first));
    ok("delete_attachment", {{"relativePath", second}});
    EXPECT_FALSE(fs::exists(note));
    EXPECT_EQ(attachment_lines(t.log_text()),
              (std::vector<std::string>{"[INFO] Attachment removed: " + first, "[INFO] Attachment removed: " + second}));
}

// The end, once every write sent is stored: a copy never saved, and a receipt
// an edit replaced whose removal the page never got to send, go; the receipt
// the edit stored stays.
TEST_F(UnsavedCopies, TheEndRemovesWhatNoRecordCameToName) {
    write_text(picked / "bon.pdf", "bon");
    const auto copy = [&] { return ok("copy_attachment", {{"sourcePath", (picked / "bon.pdf").string()}}).get<std::string>(); };
    const std::string first = copy();
    (void)create_expense(first);
    // An earlier run's end found it stored.
    commands::data_folder::remove_unsaved_copies(t.app);
    ASSERT_FALSE(fs::exists(note));
    const std::string replacing = copy();
    const std::string never_saved = copy();
    write_text(attachments / "older.pdf", "older");

    shell::CommandThread commands(d);
    auto expense = ok("get_expenses")[0];
    expense["receipt_path"] = replacing;
    std::promise<ledgrin::Result<types::JsonText>> updated;
    commands.submit("update_expense", {{"expense", expense}}, [&](auto r) { updated.set_value(std::move(r)); });
    commands.finish();
    ASSERT_TRUE(updated.get_future().get().ok());

    EXPECT_EQ(names_in(attachments), (std::set<std::string>{fs::path(replacing).filename().string(), "older.pdf"}));
    EXPECT_FALSE(fs::exists(note));
    EXPECT_EQ(attachment_lines(t.log_text()),
              (std::vector<std::string>{"[INFO] Attachment removed, as no record names it: " + never_saved,
                                        "[INFO] Attachment removed, as no record names it: " + first}));
    EXPECT_EQ(ok("get_expenses")[0]["receipt_path"], replacing);
}
