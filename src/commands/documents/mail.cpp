/*
 * Turns a stored invoice or credit note into a PDF in a private temporary folder and starts the
 * mail program with that file attached. Both entry points at the end take the same path: load the
 * document and its contact persons in one database call, pick the recipients, reserve a fresh
 * path, render to it, and only then start the program. The first step that fails ends the chain
 * with its error text, so no message opens for a PDF that was not written. The PDF stays behind
 * afterwards, since the mail program may still read it; a later hand-off clears it.
 */
#include "commands/documents/mail.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <system_error>

#include "commands/documents/exports.h"
#include "pdf/loaders.h"
#include "telemetry/text.h"
#include "util/clock.h"
#include "util/environment.h"
#include "util/files.h"

namespace commands::documents {

namespace fs = std::filesystem;
using pdf::CreditNoteRenderData;
using pdf::InvoiceRenderData;
using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;

namespace {

const std::string kFolderFailed = "Kon tijdelijke map niet aanmaken: ";
const std::string kMailLabel = "Mail openen";
// Limits how much error output is kept for the message, not how much is read.
constexpr std::size_t kMaxErrorOutput = 64 * 1024;

// The longest value, -9223372036854775808, takes 20 characters, so the buffer is large enough for
// any input and the conversion's error code needs no look.
std::string decimal(long long v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// The text without white space (Unicode's) at either end; empty when nothing
// else is left.
std::string trimmed(std::string_view text) {
    // The empty message is not shown to anyone: a failure here becomes the empty string.
    auto t = types::require_non_empty(text, "");
    return t.ok() ? *t : std::string();
}

util::TimePoint modified_at(const struct stat& st) {
    using namespace std::chrono;
    return util::TimePoint(duration_cast<util::TimePoint::duration>(seconds(st.st_mtim.tv_sec) +
                                                                    nanoseconds(st.st_mtim.tv_nsec)));
}

// Removes what earlier hand-offs left once it is more than a day old; a mail
// program had its time to attach it. Each failure leaves that entry alone.
void remove_old_entries(const fs::path& dir) {
    // A folder that cannot be listed is left as it is; cleaning up is no condition for the
    // hand-off.
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return;
    const auto now = util::now();
    for (const auto& entry : it) {
        struct stat st {};
        // lstat looks at a link itself and not at its target, so a link is judged by its own age.
        if (::lstat(entry.path().c_str(), &st) != 0) continue;
        const auto modified = modified_at(st);
        // Times in the future are kept, and so is an age of exactly 86,400 seconds; at 86,401 the
        // entry goes. A message folder's time is that of the last change to its entries, so its
        // age counts from the moment the PDF was put in place.
        if (modified > now || now - modified <= std::chrono::seconds(kMailFileMaxAgeSeconds)) continue;
        std::error_code remove_ec;
        if (S_ISDIR(st.st_mode))
            fs::remove_all(entry.path(), remove_ec);
        else
            fs::remove(entry.path(), remove_ec);
    }
}

// The folder must be ours alone: another user's folder, or a link placed at
// its name, would let someone else read or swap the documents.
ledgrin::Status check_private_folder(const fs::path& dir) {
    // The checks below use this descriptor and not the name, so they judge and change the very
    // folder that was opened, even if the name is given to something else meanwhile.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        // Both codes mean that something other than a real folder holds the name; other failures
        // keep the system's own text.
        if (e == ELOOP || e == ENOTDIR) return Err(kFolderFailed + dir.string() + " is not a folder");
        return Err(kFolderFailed + util::os_error_text(e));
    }
    struct stat st {};
    // The first failing check sets the answer and skips the rest, and the descriptor is closed
    // either way. Ownership comes before the mode. A mode of 0755 leaves 055 under the mask 077
    // and is tightened to 0700; 0700 leaves 0 and is not touched.
    ledgrin::Status result = Ok();
    if (::fstat(fd, &st) != 0)
        result = Err(kFolderFailed + util::os_error_text(errno));
    else if (st.st_uid != ::geteuid())
        result = Err(kFolderFailed + dir.string() + " belongs to another user");
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        result = Err(kFolderFailed + util::os_error_text(errno));
    ::close(fd);
    return result;
}

// A fresh folder of its own for each hand-off, so the attachment keeps the
// document's number as its name and no earlier file is ever reused.
Result<fs::path> fresh_message_folder(const fs::path& dir) {
    // mkdtemp writes the chosen name over the six X's, so it needs a string of our own that it may
    // change. It creates the folder with mode 0700.
    std::string tmpl = (dir / "XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return Err(kFolderFailed + util::os_error_text(errno));
    return fs::path(tmpl);
}

// The PDF's place: a fresh folder in the mail folder, the file named after
// the document number.
Result<std::string> mail_pdf_path(const std::string& document_number) {
    LEDGRIN_TRY(const fs::path dir, temp_pdf_dir());
    // The fresh folder's name is ASCII, so the folder decides.
    if (!util::is_valid_utf8(dir.string())) return Err("Tijdelijk pad bevat ongeldige tekens.");
    // Made only after the check above, so a refused path leaves no empty folder behind.
    LEDGRIN_TRY(const fs::path folder, fresh_message_folder(dir));
    return (folder / mail_file_name(document_number)).string();
}

// The texts as a list ending in null, as a started program takes its
// arguments and environment; valid while `texts` is.
std::vector<char*> c_strings(const std::vector<std::string>& texts) {
    // The pointers lead into the strings themselves, so changing or moving `texts` afterwards
    // would leave them dangling. The const_cast only fits the parameter type of posix_spawnp,
    // which does not write to the texts.
    std::vector<char*> out;
    for (const auto& t : texts) out.push_back(const_cast<char*>(t.c_str()));
    out.push_back(nullptr);
    return out;
}

// What one database call brings out for either kind of document, so that nothing after it needs
// the connection.
template <class Data>
struct Loaded {
    Data data;
    std::vector<types::BusinessContact> contacts;
};

}  // namespace

Result<fs::path> temp_pdf_dir() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return Err(kFolderFailed + util::os_error_text(ec.value()));
    fs::create_directories(base, ec);
    if (ec) return Err(kFolderFailed + util::os_error_text(ec.value()));
    const fs::path dir = base / kMailFolder;
    // mkdir sets the mode at creation, so the folder is never open to others for a moment. An
    // existing entry is no error yet: the check that follows decides whether it will do.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Err(kFolderFailed + util::os_error_text(errno));
    LEDGRIN_CHECK(check_private_folder(dir));
    // Comes after the check, so nothing is deleted in a folder that turned out to be someone
    // else's.
    remove_old_entries(dir);
    return dir;
}

// "2024/é7" becomes "2024__7.pdf": one "_" for the slash and one for the two bytes of "é".
// Different numbers can give the same name, as "A/1" and "A_1" do; the fresh folder per hand-off
// keeps them apart.
std::string mail_file_name(std::string_view document_number) {
    std::string name;
    std::size_t i = 0;
    while (i < document_number.size()) {
        const auto c = static_cast<unsigned char>(document_number[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
            name += static_cast<char>(c);
            ++i;
            continue;
        }
        name += '_';
        // One "_" per character: skip the continuation bytes of a UTF-8 sequence.
        ++i;
        // `c` is still the first byte of the character. A stray continuation byte lies below 0xC0,
        // skips nothing and gets a "_" of its own.
        while (c >= 0xC0 && i < document_number.size() &&
               (static_cast<unsigned char>(document_number[i]) & 0xC0) == 0x80)
            ++i;
    }
    return name + ".pdf";
}

bool is_plain_address(std::string_view address) {
    if (address.empty() || address.front() == '-') return false;
    const std::size_t at = address.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return false;
    if (address.find('@', at + 1) != std::string_view::npos) return false;
    for (const char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == ',') return false;
    }
    // White space beyond ASCII (a no-break space and the like): a character
    // that trimming would remove from the end of "a<character>".
    std::size_t i = 0;
    // Steps by whole characters, because trimming needs a complete one. A no-break space is C2 A0:
    // len becomes 2, "a" plus those bytes trims back to "a", and the address is refused. With "é"
    // the text stays longer than "a" and passes.
    while (i < address.size()) {
        std::size_t len = 1;
        if (static_cast<unsigned char>(address[i]) >= 0x80) {
            while (i + len < address.size() && (static_cast<unsigned char>(address[i + len]) & 0xC0) == 0x80) ++len;
            if (trimmed("a" + std::string(address.substr(i, len))) == "a") return false;
        }
        i += len;
    }
    return true;
}

std::vector<std::string> recipient_emails(const types::Company& company, const types::Business& business,
                                          const std::vector<types::BusinessContact>& contacts,
                                          const types::OptText& document_contact_id) {
    // The order of the calls below is the order of the recipients. An unusable address is dropped
    // without an error, so the list may end up empty.
    std::vector<std::string> out;
    auto add = [&](const types::OptText& candidate) {
        if (!candidate) return;
        std::string address = trimmed(*candidate);
        if (address.empty() || !is_plain_address(address)) return;
        // Compared letter for letter, after trimming: "Info@x" and "info@x" both stay.
        for (const auto& known : out)
            if (known == address) return;
        out.push_back(std::move(address));
    };
    add(business.email);
    add(company.email);
    for (const auto& contact : contacts) {
        // Without a contact on the document only the flag counts. The document's own contact is
        // found only if it is among `contacts`.
        if (contact.receives_invoices || (document_contact_id && contact.id == *document_contact_id))
            add(contact.email);
    }
    return out;
}

ledgrin::Status open_mail_with_attachment(const std::string& subject, const std::vector<std::string>& recipients,
                                          const std::string& pdf_path) {
    if (!util::is_valid_utf8(pdf_path)) return Err("Invalid PDF path");
    std::string one_line = subject;
    for (char& c : one_line)
        if (c == '\n') c = ' ';
    std::vector<std::string> argv = {kMailProgram, "--utf8", "--subject", one_line, "--attach", pdf_path};
    // Each address gets its own "--to", so two recipients make 6 + 4 = 10 arguments, and none
    // leaves the first six.
    for (const auto& to : recipients) {
        argv.push_back("--to");
        argv.push_back(to);
    }
    return run_checked(argv);
}

ledgrin::Status run_checked(const std::vector<std::string>& argv) {
    int pipe_fds[2];
    // Close-on-exec keeps both ends out of programs that other threads start meanwhile; the copy
    // made on descriptor 2 below does not carry the flag.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return Err(kMailLabel + " kon niet worden gestart: " + util::os_error_text(errno));

    // The child carries these out in order: input and output go to /dev/null, error output goes to
    // the pipe, and everything from 3 up is closed. The closing must come last, as it also closes
    // the pipe's original write end.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    // The mail program may outlive this call; it must hold none of our files.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    std::vector<char*> args = c_strings(argv);
    // Needs a name of its own: `env` points into these strings until the program is started.
    const std::vector<std::string> environment = util::user_environment();
    std::vector<char*> env = c_strings(environment);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    // Our copy of the write end is closed as well; while it is open, reading could never report
    // the end of the pipe.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        return Err(kMailLabel + " kon niet worden gestart: " + util::os_error_text(spawned));
    }

    // Error output is read until the program ends, not until the pipe closes:
    // a mail client it starts may keep the pipe open for hours.
    std::string errors;
    // Reads what is there; false once the pipe is closed (or broken).
    auto drain = [&] {
        // Relies on the read end being non-blocking, which is set before the first call; otherwise
        // the read after the last available byte would wait.
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // EAGAIN means empty for now but still open.
            if (n < 0) return errno == EAGAIN;
            if (n == 0) return false;
            // Beyond the limit the output is still read but thrown away, so the program does not
            // get stuck on a full pipe. The size is tested before appending, so at most 65,535 +
            // 4,096 = 69,631 bytes are kept.
            if (errors.size() < kMaxErrorOutput) errors.append(buf, static_cast<std::size_t>(n));
        }
    };
    (void)::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
    bool pipe_open = true;
    int status = 0;
    // Each round waits up to 50 ms for output and then asks whether the program has ended.
    for (;;) {
        if (pipe_open) {
            pollfd p{pipe_fds[0], POLLIN, 0};
            (void)::poll(&p, 1, 50);
            pipe_open = drain();
        }
        // While the pipe is open this returns 0 at once for a running program. After it closes
        // there is nothing left to read, so waiting here without a limit avoids a busy loop.
        const pid_t done = ::waitpid(pid, &status, pipe_open ? WNOHANG : 0);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            // Saved first, because close may overwrite errno.
            const int e = errno;
            ::close(pipe_fds[0]);
            return Err(kMailLabel + " is mislukt: " + util::os_error_text(e));
        }
    }
    // Picks up what the program wrote between the last read and its end.
    if (pipe_open) drain();
    ::close(pipe_fds[0]);

    // Exit code 0 counts as success even if there was error output.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Ok();
    // The output may be cut in the middle of a character, so it is made valid UTF-8 before it goes
    // into the message.
    const std::string text = trimmed(telemetry::utf8_lossy(errors));
    if (!text.empty()) return Err(kMailLabel + " is mislukt: " + text);
    if (WIFSIGNALED(status)) return Err(kMailLabel + " is mislukt (signaal " + decimal(WTERMSIG(status)) + ").");
    return Err(kMailLabel + " is mislukt (exitcode " + decimal(WEXITSTATUS(status)) + ").");
}

ledgrin::Status open_invoice_in_mail(const app::AppHandle& app, database::DatabaseState& state,
                                     const std::string& invoice_id) {
    using L = Loaded<InvoiceRenderData>;
    LEDGRIN_TRY(const L loaded, state.with_db([&](db::Connection& conn) -> Result<L> {
        L l;
        LEDGRIN_TRY(l.data, pdf::load_invoice_render_data(conn, invoice_id));
        // Needs the business id that the line before has just loaded.
        LEDGRIN_TRY(l.contacts, pdf::load_business_contacts(conn, l.data.invoice.business_id));
        return l;
    }));
    const InvoiceRenderData& data = loaded.data;
    const auto recipients = recipient_emails(data.company, data.business, loaded.contacts, data.invoice.contact_id);
    LEDGRIN_TRY(const std::string path, mail_pdf_path(data.invoice.invoice_number));
    LEDGRIN_CHECK(write_invoice_pdf_impl(app, data, path));
    // Number "2024/7" gives the subject "Factuur 2024/7" but the file "2024_7.pdf": only the file
    // name is rewritten.
    return open_mail_with_attachment("Factuur " + data.invoice.invoice_number, recipients, path);
}

// Takes the same steps as the invoice, in the same order; a change to one usually belongs in both.
ledgrin::Status open_credit_note_in_mail(const app::AppHandle& app, database::DatabaseState& state,
                                         const std::string& credit_note_id) {
    using L = Loaded<CreditNoteRenderData>;
    LEDGRIN_TRY(const L loaded, state.with_db([&](db::Connection& conn) -> Result<L> {
        L l;
        LEDGRIN_TRY(l.data, pdf::load_credit_note_render_data(conn, credit_note_id));
        LEDGRIN_TRY(l.contacts, pdf::load_business_contacts(conn, l.data.credit_note.business_id));
        return l;
    }));
    const CreditNoteRenderData& data = loaded.data;
    const auto recipients =
        recipient_emails(data.company, data.business, loaded.contacts, data.credit_note.contact_id);
    LEDGRIN_TRY(const std::string path, mail_pdf_path(data.credit_note.credit_note_number));
    LEDGRIN_CHECK(write_credit_note_pdf_impl(app, data, path));
    return open_mail_with_attachment("Creditnota " + data.credit_note.credit_note_number, recipients, path);
}

}  // namespace commands::documents
