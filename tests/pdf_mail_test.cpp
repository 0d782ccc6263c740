/*
 * Runs the mail hand-off from the command call down to the started program: a document is rendered
 * to a PDF in a private temporary folder, and xdg-email is started with the subject, the
 * attachment and one --to per recipient. MailTest puts a script of that name first on PATH and
 * points TMPDIR at a folder of its own, so the tests read recorded arguments and files and no mail
 * client opens. In tests that expect a hand-off, stub() comes before the command, and
 * recorded_args() then reads what the latest run wrote. The MailHandOff tests call the file name
 * and recipient functions directly.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/documents/mail.h"
#include "support/loopback_http.h"
#include "support/pdf_documents.h"
#include "support/test_support.h"
#include "util/clock.h"
#include "util/environment.h"

namespace {

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// getenv gives null for a variable that is not set, and a std::string may not be built from null.
std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A stand-in for xdg-email first on PATH: it records its argument vector
// (one NUL-terminated entry per argument) and ends as `body` says.
struct MailTest : pdf_testing::PdfDocuments {
    // The members below are built in this order and destroyed in reverse. The folders come first
    // because the environment values and args_file are made from their paths, and so they also
    // outlive the ScopedEnv objects that point to them.
    TempDir bin;
    TempDir tmp;
    // The old PATH stays behind the stub's folder, because the stub's body may call other
    // programs, such as sleep.
    ScopedEnv path_env{"PATH", bin.path().string() + ":" + env_or_empty("PATH")};
    ScopedEnv tmp_env{"TMPDIR", tmp.path().string()};
    fs::path args_file = bin / "args";

    // The arguments are written before the body runs, so a body that fails still leaves them
    // recorded. Each run replaces the file. Calling stub() again replaces the script, which lets
    // one test try several endings.
    void stub(const std::string& body = "exit 0") {
        const fs::path script = bin / "xdg-email";
        testing_support::write_text(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                                                args_file.string() + "'\n" + body + "\n");
        // Without the execute permission the script could not be started as a program.
        fs::permissions(script, fs::perms::owner_all);
    }

    // NUL is the one byte an argument cannot contain, so line feeds and empty arguments survive
    // the round trip: the bytes a, NUL, NUL give "a" and "". Bytes after the last NUL are dropped.
    std::vector<std::string> recorded_args() const {
        std::vector<std::string> out;
        const std::string raw = testing_support::read_text(args_file);
        size_t start = 0;
        for (size_t at = raw.find('\0'); at != std::string::npos; at = raw.find('\0', start)) {
            out.push_back(raw.substr(start, at - start));
            start = at + 1;
        }
        return out;
    }

    fs::path mail_folder() const { return tmp / "ledgrin-mail"; }
};

TEST_F(MailTest, AnInvoiceIsRenderedPrivatelyAndHandedOverWithSubjectAttachmentAndRecipients) {
    stub();
    auto r = call(d, "open_invoice_in_mail", {{"invoiceId", "inv-1"}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(types::dump(*r), "null");

    const auto args = recorded_args();
    // Five fixed entries (--utf8, --subject and its value, --attach and its path) plus a --to and
    // an address for each of four recipients: 5 + 2 x 4 = 13.
    ASSERT_EQ(args.size(), 13u);
    const std::vector<std::string> head = {"--utf8", "--subject", "Factuur 2025-0042", "--attach"};
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 4), head);
    // The relation, the company itself, the contact receiving invoices, and
    // the invoice's own contact (who doesn't receive invoices otherwise).
    const std::vector<std::string> to = {"--to", "factuur@klant.nl", "--to",        "ik@bedrijf.nl",
                                         "--to", "boekhouding@klant.nl", "--to", "anna@klant.nl"};
    EXPECT_EQ(std::vector<std::string>(args.begin() + 5, args.end()), to);

    const fs::path pdf = args[4];
    EXPECT_EQ(pdf.filename(), "2025-0042.pdf");
    // The PDF lies two levels down, in a subfolder made for this one hand-off. That way the
    // attachment can keep its plain name when the same invoice is sent again.
    EXPECT_EQ(pdf.parent_path().parent_path(), mail_folder());
    EXPECT_NE(pdf_testing::pdf_text(pdf).find(pdf_testing::kInvoiceTotal), std::string::npos);
    struct stat st {};
    // lstat does not follow links, so a symbolic link in place of the folder would be judged by
    // its own mode and not by its target's.
    ASSERT_EQ(::lstat(mail_folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(pdf.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A second hand-off of the same invoice gets a file of its own.
    ASSERT_TRUE(call(d, "open_invoice_in_mail", {{"invoiceId", "inv-1"}}).ok());
    EXPECT_NE(recorded_args()[4], pdf.string());
    EXPECT_TRUE(fs::exists(pdf));
}

TEST_F(MailTest, ACreditNoteGoesWithItsOwnSubjectAndNumberAsFileName) {
    stub();
    // The number mixes a slash, a quote, shell signs, a non-ASCII letter and a line feed, to try
    // the subject and the file name at once. In the file name each such character becomes one
    // underscore: the point, é, the quote, the semicolon and the space after 01 give five. The
    // contact is changed too, so chris is the last recipient.
    db.exec("UPDATE credit_notes SET credit_note_number = 'CN 2025/01.é\"; rm -rf $HOME\nx', contact_id = 'c-chris'");
    auto r = call(d, "open_credit_note_in_mail", {{"creditNoteId", "cn-1"}});
    ASSERT_TRUE(r.ok()) << r.error();
    const auto args = recorded_args();
    ASSERT_GE(args.size(), 5u);
    // No shell sees the number: it arrives as typed, the line feed as a space.
    EXPECT_EQ(args[2], "Creditnota CN 2025/01.é\"; rm -rf $HOME x");
    EXPECT_EQ(fs::path(args[4]).filename(), "CN_2025_01_____rm_-rf__HOME_x.pdf");
    const std::vector<std::string> to = {"--to", "factuur@klant.nl", "--to", "ik@bedrijf.nl",
                                         "--to", "boekhouding@klant.nl", "--to", "chris@klant.nl"};
    EXPECT_EQ(std::vector<std::string>(args.begin() + 5, args.end()), to);
}

TEST(MailHandOff, FileNamesKeepOnlyAsciiLettersDigitsAndHyphens) {
    // Replacement goes by character and not by byte: é takes two bytes and € three in UTF-8, yet
    // each gives one underscore.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"INV-2024-0001", "INV-2024-0001.pdf"},
        {"A B/C.D_E", "A_B_C_D_E.pdf"},
        {"Café-€1", "Caf_-_1.pdf"},
        {"", ".pdf"},
    };
    for (const auto& [number, name] : cases) EXPECT_EQ(commands::documents::mail_file_name(number), name) << number;
}

TEST(MailHandOff, RecipientsAreTrimmedListedOnceAndOnlyWhenTheyAreOnePlainAddress) {
    types::Company company;
    company.email = "  Factuur@Klant.nl ";
    types::Business business;
    business.email = "factuur@klant.nl";
    std::vector<types::BusinessContact> contacts;
    auto contact = [&](const char* id, std::optional<std::string> email, bool receives) {
        types::BusinessContact c;
        c.id = id;
        c.email = std::move(email);
        c.receives_invoices = receives;
        contacts.push_back(c);
    };
    contact("same", "factuur@klant.nl\t", true);
    contact("none", std::nullopt, true);
    contact("blank", "   ", true);
    contact("not-receiving", "stil@klant.nl", false);
    contact("own", "eigen@klant.nl", false);
    // Each of these would change the call or name more than one receiver: a leading hyphen looks
    // like an option, and a comma makes a list. The rule is stricter than the mail standards,
    // which do allow an apostrophe.
    for (const char* bad : {"a@b.nl, c@d.nl", "-x@klant.nl", "jan de@klant.nl", "geen-apenstaart", "a@b@c.nl",
                            "\"q\"@klant.nl", "o'neil@klant.nl", "@klant.nl", "jan@", "jan\xc2\xa0x@klant.nl",
                            "ja\nn@klant.nl"})
        contact(bad, std::string(bad), true);
    contact("last", "laatste@klant.nl", true);

    const auto list = commands::documents::recipient_emails(company, business, contacts, std::string("own"));
    EXPECT_EQ(list, (std::vector<std::string>{"factuur@klant.nl", "Factuur@Klant.nl", "eigen@klant.nl",
                                              "laatste@klant.nl"}));
    EXPECT_TRUE(commands::documents::recipient_emails({}, {}, {}, std::nullopt).empty());
}

TEST_F(MailTest, WithoutRecipientsTheMessageOpensWithNone) {
    stub();
    // Each source of addresses has to be cleared: the company, the relation, the contacts who
    // receive invoices and the invoice's own contact. What then remains is the five fixed
    // arguments without a --to.
    db.exec("UPDATE companies SET email = NULL; UPDATE businesses SET email = NULL; "
            "UPDATE business_contacts SET receives_invoices = 0; UPDATE invoices SET contact_id = NULL");
    ASSERT_TRUE(call(d, "open_invoice_in_mail", {{"invoiceId", "inv-1"}}).ok());
    EXPECT_EQ(recorded_args().size(), 5u);
}

TEST_F(MailTest, AFailingMailProgramIsReportedWithItsErrorOutputOrExitCode) {
    struct Case {
        std::string body;
        std::string error;
    };
    // The error output, trimmed, takes precedence over the exit code: the second case ends with 3,
    // but only its text is reported. A byte that is not valid UTF-8 is replaced by U+FFFD. In the
    // last case the shell ends itself by a signal, so there is no exit code to name.
    const std::vector<Case> cases = {
        {"exit 1", "Mail openen is mislukt (exitcode 1)."},
        {"printf '  geen mailprogramma\\n\\n' >&2; exit 3", "Mail openen is mislukt: geen mailprogramma"},
        {"printf '\\377kapot' >&2; exit 2", "Mail openen is mislukt: \xef\xbf\xbdkapot"},
        {"kill -TERM $$", "Mail openen is mislukt (signaal 15)."},
    };
    for (const auto& c : cases) {
        stub(c.body);
        auto r = call(d, "open_invoice_in_mail", {{"invoiceId", "inv-1"}});
        ASSERT_FALSE(r.ok()) << c.body;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST_F(MailTest, TheMailProgramGetsTheUsersEnvironmentNotWhatThisProgramSetForItself) {
    // This value has to be in place before set_for_this_program replaces it, because it is the one
    // the mail program should receive.
    ScopedEnv users{"LEDGRIN_TEST_USERS", "van de gebruiker"};
    util::set_for_this_program("LEDGRIN_TEST_OWN", "voor het programma");
    util::set_for_this_program("LEDGRIN_TEST_USERS", "voor het programma");
    EXPECT_EQ(env_or_empty("LEDGRIN_TEST_OWN"), "voor het programma");
    // The form ${NAME-geen} prints geen only when the variable is not set at all, so the test can
    // tell a removed variable from an empty one.
    stub("printf '%s|%s|%s' \"${LEDGRIN_TEST_OWN-geen}\" \"${LEDGRIN_TEST_USERS-geen}\" \"$TMPDIR\" >&2; exit 1");
    auto r = call(d, "open_invoice_in_mail", {{"invoiceId", "inv-1"}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Mail openen is mislukt: geen|van de gebruiker|" + tmp.path().string());
}

TEST_F(MailTest, AMissingMailProgramCannotBeStarted) {
    const fs::path pdf = tmp / "F-1.pdf";
    testing_support::write_text(pdf, "%PDF");
    // PATH is replaced as a whole and the folder holds no stub, so a real xdg-email on the machine
    // cannot be found either.
    ScopedEnv only_bin{"PATH", bin.path().string()};
    auto r = commands::documents::open_mail_with_attachment("Factuur F-1", {"a@b.nl"}, pdf.string());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Mail openen kon niet worden gestart: No such file or directory (os error 2)");
    // The byte 0xff never occurs in UTF-8. PATH still has no mail program here, so getting this
    // error and not the one above shows that the path is checked before the start is tried.
    EXPECT_EQ(commands::documents::open_mail_with_attachment("Factuur F-1", {}, "/tmp/\xff.pdf").error(), "Invalid PDF path");
}

TEST_F(MailTest, AMailProgramThatLeavesAChildHoldingItsOutputStillAnswers) {
    // As a mail client started in the background would: the error stream stays
    // open long after the program itself has ended.
    // Far apart, so that a loaded machine's render fits in between.
    stub("sleep 300 >/dev/null 2>&2 &\nexit 0");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(call(d, "open_invoice_in_mail", {{"invoiceId", "inv-1"}}).ok());
    // The sleep inherits the error stream, so code that read it to its end would return only after
    // 300 seconds. Staying below 200 shows that the end of the program itself is enough.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(200));
}

TEST_F(MailTest, UnknownDocumentsAreRefusedBeforeAnythingIsRendered) {
    stub();
    auto r = call(d, "open_invoice_in_mail", {{"invoiceId", "nope"}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Query returned no rows");
    r = call(d, "open_credit_note_in_mail", {{"creditNoteId", "nope"}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Query returned no rows");
    // Neither the folder nor the argument file exists, so the lookup of the document fails before
    // the folder is made or the program is started.
    EXPECT_FALSE(fs::exists(mail_folder()));
    EXPECT_FALSE(fs::exists(args_file));
}

// ---- the temporary folder -------------------------------------------------------

TEST_F(MailTest, TheMailFolderMustBeAPrivateFolderOfThisUser) {
    stub();
    TempDir elsewhere;
    // The link points to a real, usable folder. Code that followed links would accept it and put
    // the PDF there, which is why that folder is checked for being empty.
    fs::create_directory_symlink(elsewhere.path(), mail_folder());
    auto r = call(d, "open_invoice_in_mail", {{"invoiceId", "inv-1"}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Kon tijdelijke map niet aanmaken: " + mail_folder().string() + " is not a folder");
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    // Removes the link and not its target, so that a real folder can take the same path below.
    fs::remove(mail_folder());

    fs::create_directory(mail_folder());
    // A folder of this user that is open to others is not refused: its permissions are brought
    // back to 0700.
    fs::permissions(mail_folder(), fs::perms::all);
    ASSERT_TRUE(commands::documents::temp_pdf_dir().ok());
    EXPECT_EQ(fs::status(mail_folder()).permissions(), fs::perms::owner_all);

    // Only root can give a folder to another user, so this last check runs only under that
    // account.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(mail_folder().c_str(), 4242, 4242), 0);
        auto other = commands::documents::temp_pdf_dir();
        ASSERT_FALSE(other.ok());
        EXPECT_EQ(other.error(), "Kon tijdelijke map niet aanmaken: " + mail_folder().string() +
                                     " belongs to another user");
    }
}

TEST_F(MailTest, EntriesOlderThanADayAreRemovedWhenTheFolderIsNextUsed) {
    fs::create_directories(mail_folder() / "old-message");
    const auto now = std::chrono::system_clock::now();
    // The clock stands still at the moment the file times are counted from. With a running clock,
    // the file of exactly one day old would be over the limit by the time the folder is used.
    util::ScopedFixedClock clock(now);
    // Sets the access and change times of an entry to a given time before now, split into whole
    // seconds and remaining nanoseconds: 1,500,000,000 gives 1 and 500,000,000. A symbolic link
    // gets the time itself, not its target. A negative age gives a time in the future.
    auto age = [&](const fs::path& p, std::chrono::nanoseconds ago) {
        const auto when = std::chrono::duration_cast<std::chrono::nanoseconds>((now - ago).time_since_epoch());
        timespec times[2];
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(when.count() / 1'000'000'000);
        times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(when.count() % 1'000'000'000);
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
    };
    using std::chrono::seconds;
    testing_support::write_text(mail_folder() / "old-message" / "F-1.pdf", "%PDF");
    testing_support::write_text(mail_folder() / "day-old.pdf", "%PDF");
    testing_support::write_text(mail_folder() / "just-over.pdf", "%PDF");
    testing_support::write_text(mail_folder() / "recent.pdf", "%PDF");
    testing_support::write_text(mail_folder() / "future.pdf", "%PDF");
    TempDir outside;
    testing_support::write_text(outside / "keep.txt", "mine");
    fs::create_symlink(outside / "keep.txt", mail_folder() / "old-link");
    // The folder is aged after its file has been written, because adding an entry sets the
    // folder's own time to the present again.
    age(mail_folder() / "old-message", seconds(90'000));
    // This entry and the next mark the limit: exactly 86,400 seconds stays, one millisecond more
    // is removed.
    age(mail_folder() / "day-old.pdf", seconds(86'400));
    age(mail_folder() / "just-over.pdf", seconds(86'400) + std::chrono::milliseconds(1));
    age(mail_folder() / "recent.pdf", seconds(60));
    age(mail_folder() / "future.pdf", -seconds(3600));
    age(mail_folder() / "old-link", seconds(90'000));

    ASSERT_TRUE(commands::documents::temp_pdf_dir().ok());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(mail_folder())) left.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"day-old.pdf", "future.pdf", "recent.pdf"}));
    EXPECT_EQ(testing_support::read_text(outside / "keep.txt"), "mine");
}

}  // namespace
