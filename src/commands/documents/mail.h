// Handing an invoice or credit note to the user's mail program: the document
// is rendered into a private temporary folder and `xdg-email` opens a new
// message with a subject, the recipients and the PDF attached. The user sends
// it; the program sends no mail itself.
//
// The mail program is started directly with an argument vector (never
// through a shell), and every recipient is checked to be one plain address
// before it becomes an argument of its own.
//
// Thread safety: stateless; the commands block their caller while the PDF is
// rendered and the mail program runs, so the command table runs them off the
// command thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_handle.h"
#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::documents {

inline constexpr const char* kMailProgram = "xdg-email";  // looked up on PATH
inline constexpr const char* kMailFolder = "ledgrin-mail";
inline constexpr long kMailFileMaxAgeSeconds = 86'400;

// <temp>/ledgrin-mail, created when missing with mode 0700. It must be a real
// folder (no symbolic link) owned by this user; a looser mode is tightened.
// Entries last modified more than 24 hours ago are removed first.
ledgrin::Result<std::filesystem::path> temp_pdf_dir();

// The document number with every character but ASCII letters, digits and "-"
// replaced by "_", plus ".pdf".
std::string mail_file_name(std::string_view document_number);

// One address a mail program can take as a single recipient: exactly one
// "@" with text on both sides, no white space or control character, no
// quote or comma, and no leading "-" (which a program would read as an
// option).
bool is_plain_address(std::string_view address);

// The relation's address, the company's own, then those of the contact
// persons who receive invoices or are the document's own contact; each
// trimmed, without empty ones, repeats (exact text) or unusable addresses.
std::vector<std::string> recipient_emails(const types::Company& company, const types::Business& business,
                                          const std::vector<types::BusinessContact>& contacts,
                                          const types::OptText& document_contact_id);

// `xdg-email --utf8 --subject <subject> --attach <pdf> --to <a> --to <b> ...`;
// line feeds in the subject become spaces.
ledgrin::Status open_mail_with_attachment(const std::string& subject, const std::vector<std::string>& recipients,
                                          const std::string& pdf_path);

// Runs the program (looked up on PATH) to its end, in the environment the
// user started this program with (util/environment.h). Errors: "Mail openen kon
// niet worden gestart: …", "Mail openen is mislukt: <its error output>", or
// without error output "Mail openen is mislukt (exitcode N)." ("(signaal N)"
// when a signal ended it).
ledgrin::Status run_checked(const std::vector<std::string>& argv);

// `open_invoice_in_mail` and `open_credit_note_in_mail`: null, or the first
// failure's text.
ledgrin::Status open_invoice_in_mail(const app::AppHandle& app, database::DatabaseState& state,
                                     const std::string& invoice_id);
ledgrin::Status open_credit_note_in_mail(const app::AppHandle& app, database::DatabaseState& state,
                                         const std::string& credit_note_id);

}  // namespace commands::documents
