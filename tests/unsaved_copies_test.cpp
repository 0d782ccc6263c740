// The copies no record names yet: noted from before their first byte, and
// removed at the end of the program and at the next start unless a record of
// their own data folder names them by then. A file that was never noted stays.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <memory>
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
    // The note's lines as this run writes them.
    static std::string mine(const std::vector<std::string>& paths) {
        std::string text;
        for (const auto& p : paths) text += commands::data_folder::this_run_id() + "\t" + p + "\n";
        return text;
    }

    // Another run's lock file, written as a run of this machine writes it,
    // or as one of another machine; held while `held` lives.
    fs::path lock_of(const std::string& run) { return data / commands::data_folder::kRunsFolder / (run + ".lock"); }
    struct HeldLock {
        int fd = -1;
        ~HeldLock() {
            if (fd >= 0) ::close(fd);
        }
    };
    void write_lock(const std::string& run, const std::string& host) {
        fs::create_directories(lock_of(run).parent_path());
        write_text(lock_of(run), host + "\n4242\n");
    }
    std::unique_ptr<HeldLock> hold_lock(const std::string& run) {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        write_lock(run, host);
        auto held = std::make_unique<HeldLock>();
        held->fd = ::open(lock_of(run).c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_EQ(::flock(held->fd, LOCK_EX | LOCK_NB), 0);
        return held;
    }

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


using commands::data_folder::ThisRun;
constexpr const char* kAlive = "11111111-1111-4111-8111-111111111111";
constexpr const char* kOver = "22222222-2222-4222-8222-222222222222";
constexpr const char* kKilled = "33333333-3333-4333-8333-333333333333";
constexpr const char* kElsewhere = "44444444-4444-4444-8444-444444444444";

// At the start, after runs that ended or were killed: a noted copy of a run
// that is over goes unless a record names its file, however the line spells
// it; a line that names no file directly inside `attachments` is dropped and
// its file left alone; the lines of a run still alive (its lock held), of one
// on another machine, and of this run stay as they are. A file never noted
// stays, also where the database (brought back from an older backup) names
// fewer files than the folder holds.
TEST_F(UnsavedCopies, TheStartRemovesOnlyTheNotedCopiesOfRunsOverThatNoRecordNames) {
    for (const char* name : {"receipt.pdf", "logo.png", "chosen.pdf", "chosen too.jpg", "older.pdf", "alive.pdf",
                             "elsewhere.pdf", "mine.pdf", "killed.pdf"})
        write_text(attachments / name, name);
    fs::create_directories(attachments / "folder.pdf");
    fs::create_directories(attachments / "sub");
    write_text(attachments / "sub" / "deeper.pdf", "deeper");
    fs::create_symlink("chosen.pdf", attachments / "link.pdf");
    (void)create_expense("attachments/receipt.pdf");
    sql("UPDATE companies SET logo_path = 'attachments/logo.png'");
    const auto held = hold_lock(kAlive);
    write_lock(kOver, [] {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        return std::string(host);
    }());
    write_lock(kElsewhere, "another-machine");
    const std::string own = commands::data_folder::this_run_id();
    write_text(note, std::string("attachments/chosen.pdf\n") +             // an older build's line
                         kOver + "\tattachments/./receipt.pdf\n" +        // named, spelt otherwise
                         kOver + "\tattachments//logo.png\n" +            // named, spelt otherwise
                         kOver + "\tattachments/chosen too.jpg\n" +       //
                         kKilled + "\tattachments/killed.pdf\n" +         // its lock file gone with it
                         kOver + "\tattachments/gone.pdf\n" +             //
                         kOver + "\tattachments/folder.pdf\n" +           // no file
                         kOver + "\tattachments/link.pdf\n" +             // no file of its own
                         kOver + "\tattachments/sub/deeper.pdf\n" +       // not directly inside
                         kOver + "\tattachments/../ledgrin.db\n" +        // outside
                         kOver + "\tledgrin.db\n" +                       // outside
                         "../x\tattachments/older.pdf\n" +                // no run
                         kAlive + "\tattachments/alive.pdf\n" +           //
                         kElsewhere + "\tattachments/elsewhere.pdf\n" +   //
                         own + "\tattachments/mine.pdf\n");

    testing_support::set_up_app(t.app);

    EXPECT_EQ(names_in(attachments),
              (std::set<std::string>{"receipt.pdf", "logo.png", "older.pdf", "alive.pdf", "elsewhere.pdf", "mine.pdf",
                                     "folder.pdf", "sub", "link.pdf"}));
    EXPECT_EQ(fs::read_symlink(attachments / "link.pdf"), "chosen.pdf");
    EXPECT_TRUE(fs::exists(attachments / "sub" / "deeper.pdf"));
    EXPECT_EQ(noted(), std::string(kAlive) + "\tattachments/alive.pdf\n" + kElsewhere +
                           "\tattachments/elsewhere.pdf\n" + own + "\tattachments/mine.pdf\n");
    EXPECT_EQ(attachment_lines(t.log_text()),
              (std::vector<std::string>{
                  "[INFO] Attachment removed, as no record names it: attachments/chosen.pdf",
                  "[INFO] Attachment removed, as no record names it: attachments/chosen too.jpg",
                  "[INFO] Attachment removed, as no record names it: attachments/killed.pdf",
                  "[WARN] Attachment note line dropped, as it names no file in attachments: attachments/folder.pdf",
                  "[WARN] Attachment note line dropped, as it names no file in attachments: attachments/link.pdf",
                  "[WARN] Attachment note line dropped, as it names no file in attachments: attachments/sub/deeper.pdf",
                  "[WARN] Attachment note line dropped, as it names no file in attachments: attachments/../ledgrin.db",
                  "[WARN] Attachment note line dropped, as it names no file in attachments: ledgrin.db",
                  "[WARN] Attachment note line dropped, as it names no run: ../x\tattachments/older.pdf",
              }));
    EXPECT_TRUE(t.app.database().is_open());
    EXPECT_EQ(count("SELECT count(*) FROM expenses"), 1);
    // The lock file of the run that is over went with its last line; the
    // others' stay.
    EXPECT_FALSE(fs::exists(lock_of(kOver)));
    EXPECT_TRUE(fs::exists(lock_of(kAlive)));
    EXPECT_TRUE(fs::exists(lock_of(kElsewhere)));
}

// What the records say is read from the database of the note's own folder;
// without one to read, every noted copy stays.
TEST_F(UnsavedCopies, WithoutTheFoldersOwnDatabaseToReadNothingIsRemoved) {
    write_text(attachments / "receipt.pdf", "r");
    (void)create_expense("attachments/receipt.pdf");
    const std::string note_text = std::string(kKilled) + "\tattachments/receipt.pdf\n";
    write_text(note, note_text);

    // The database open now is another folder's, which names nothing: as
    // after a switch to this folder whose reopening failed.
    const fs::path elsewhere = t.root / "elsewhere";
    fs::create_directories(elsewhere);
    ASSERT_TRUE(db::Connection::open(elsewhere / "ledgrin.db")->exec(database::kSchemaSql).ok());
    auto other = database::Database::open_file(elsewhere / "ledgrin.db");
    ASSERT_TRUE(other.ok()) << other.error();
    t.app.database().replace(std::move(other).value());
    commands::data_folder::remove_unsaved_copies(t.app, ThisRun::Running);
    EXPECT_TRUE(fs::exists(attachments / "receipt.pdf"));

    // No database there to read, or none that reads as one.
    write_text(attachments / "chosen.pdf", "c");
    write_text(note, std::string(kKilled) + "\tattachments/chosen.pdf\n");
    fs::remove(data / "ledgrin.db");
    commands::data_folder::remove_unsaved_copies(t.app, ThisRun::Running);
    write_text(data / "ledgrin.db", "this is not a database, just text that is long enough to be read as a header");
    commands::data_folder::remove_unsaved_copies(t.app, ThisRun::Running);
    EXPECT_TRUE(fs::exists(attachments / "chosen.pdf"));
    EXPECT_EQ(noted(), std::string(kKilled) + "\tattachments/chosen.pdf\n");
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
    for (const auto& seen : noted_while_writing) EXPECT_EQ(seen, mine({first}));
    const std::string second = ok("copy_attachment", {{"sourcePath", (picked / "bon.pdf").string()}}).get<std::string>();
    EXPECT_EQ(noted(), mine({first, second}));

    {
        commands::data_folder::ScopedCopyWrite full(&full_disk_write);
        EXPECT_EQ(error("copy_attachment", {{"sourcePath", (picked / "bon.pdf").string()}}), util::kDiskFull);
    }
    EXPECT_EQ(noted(), mine({first, second}));

    ok("delete_attachment", {{"relativePath", first}});
    EXPECT_EQ(noted(), mine({second}));
    EXPECT_FALSE(fs::exists(data / first));
    ok("delete_attachment", {{"relativePath", second}});
    EXPECT_FALSE(fs::exists(note));
    EXPECT_EQ(attachment_lines(t.log_text()),
              (std::vector<std::string>{"[INFO] Attachment removed: " + first, "[INFO] Attachment removed: " + second}));
}

// A copy leaves the note as its record is stored, so a database put back
// from before that save (after a crash) can't get it deleted: the receipt of
// an expense and the logo, also a logo stored and then replaced in the same
// run, stay; what no save took goes.
TEST_F(UnsavedCopies, ACopyLeavesTheNoteWhenItsRecordIsStored) {
    write_text(picked / "bon.pdf", "bon");
    const auto copy = [&] { return ok("copy_attachment", {{"sourcePath", (picked / "bon.pdf").string()}}).get<std::string>(); };
    fs::copy_file(data / "ledgrin.db", t.root / "earlier.db");

    const std::string receipt = copy();
    const std::string never_saved = copy();
    (void)create_expense(receipt);
    EXPECT_EQ(noted(), mine({never_saved}));
    const std::string edited = copy();
    auto expense = ok("get_expenses")[0];
    expense["receipt_path"] = edited;
    ok("update_expense", {{"expense", expense}});
    // The receipt the edit replaced is noted for the page to remove.
    EXPECT_EQ(noted(), mine({never_saved, receipt}));
    ok("delete_attachment", {{"relativePath", receipt}});

    auto company = ok("get_company");
    const std::string logo = copy();
    company["logo_path"] = logo;
    ok("update_company", {{"company", company}});
    const std::string second_logo = copy();
    company["logo_path"] = second_logo;
    ok("update_company", {{"company", company}});
    EXPECT_EQ(noted(), mine({never_saved}));

    // This run killed (its lock gone with it), the earlier database put back,
    // a start.
    std::string lines = noted();
    for (size_t at; (at = lines.find(commands::data_folder::this_run_id())) != std::string::npos;)
        lines.replace(at, commands::data_folder::this_run_id().size(), kKilled);
    write_text(note, lines);
    fs::copy_file(t.root / "earlier.db", data / "ledgrin.db", fs::copy_options::overwrite_existing);
    testing_support::set_up_app(t.app);

    for (const auto& kept : {edited, logo, second_logo}) EXPECT_TRUE(fs::exists(data / kept)) << kept;
    EXPECT_FALSE(fs::exists(data / never_saved));
    EXPECT_FALSE(fs::exists(data / receipt));
    EXPECT_FALSE(fs::exists(note));
}

// The end, once every write sent is stored: a copy never saved, and a receipt
// an edit replaced whose removal the page never got to send, go; the receipt
// the edit stored stays. Another run's copies on the same folder stay while
// it lives.
TEST_F(UnsavedCopies, TheEndRemovesWhatNoRecordOfThisRunCameToName) {
    write_text(picked / "bon.pdf", "bon");
    const auto copy = [&] { return ok("copy_attachment", {{"sourcePath", (picked / "bon.pdf").string()}}).get<std::string>(); };
    const std::string first = copy();
    (void)create_expense(first);
    ASSERT_FALSE(fs::exists(note));
    const std::string replacing = copy();
    const std::string never_saved = copy();
    write_text(attachments / "older.pdf", "older");
    write_text(attachments / "other run.pdf", "other");
    const auto held = hold_lock(kAlive);
    write_text(note, noted() + kAlive + "\tattachments/other run.pdf\n");

    shell::CommandThread commands(d);
    auto expense = ok("get_expenses")[0];
    expense["receipt_path"] = replacing;
    std::promise<ledgrin::Result<types::JsonText>> updated;
    commands.submit("update_expense", {{"expense", expense}}, [&](auto r) { updated.set_value(std::move(r)); });
    commands.finish();
    ASSERT_TRUE(updated.get_future().get().ok());

    EXPECT_EQ(names_in(attachments),
              (std::set<std::string>{fs::path(replacing).filename().string(), "older.pdf", "other run.pdf"}));
    EXPECT_EQ(noted(), std::string(kAlive) + "\tattachments/other run.pdf\n");
    EXPECT_EQ(attachment_lines(t.log_text()),
              (std::vector<std::string>{"[INFO] Attachment removed, as no record names it: " + never_saved,
                                        "[INFO] Attachment removed, as no record names it: " + first}));
    EXPECT_EQ(ok("get_expenses")[0]["receipt_path"], replacing);
    // This run's lock is given up with its end.
    EXPECT_FALSE(fs::exists(lock_of(commands::data_folder::this_run_id())));
}

// A note that can't be used is named once in the log, and the copies go on
// without it.
TEST_F(UnsavedCopies, ANoteThatCantBeUsedIsLoggedOnceAndCopyingStillWorks) {
    fs::create_directories(note);
    write_text(picked / "bon.pdf", "bon");
    for (int i = 0; i < 2; ++i) {
        const auto copied = ok("copy_attachment", {{"sourcePath", (picked / "bon.pdf").string()}});
        ASSERT_TRUE(copied.is_string());
        EXPECT_EQ(read_text(data / copied.get<std::string>()), "bon");
    }
    testing_support::set_up_app(t.app);
    const std::string log = t.log_text();
    const std::string warning = "[WARN] The note of unsaved copies can't be read: " + note.string() + ": Is a directory";
    EXPECT_NE(log.find(warning), std::string::npos) << log;
    EXPECT_EQ(log.find(warning), log.rfind(warning)) << log;
    EXPECT_EQ(std::distance(fs::directory_iterator(attachments), fs::directory_iterator()), 2);
}

// A long note is judged in one go: every line of it.
TEST_F(UnsavedCopies, ALongNoteIsJudgedWhole) {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "copy-" + std::to_string(i) + ".pdf";
        write_text(attachments / name, "c");
        text += std::string(kKilled) + "\tattachments/" + name + "\n";
    }
    write_text(note, text);
    testing_support::set_up_app(t.app);
    EXPECT_TRUE(fs::directory_iterator(attachments) == fs::directory_iterator());
    EXPECT_FALSE(fs::exists(note));
}
