/*
 * Binds the names the page uses to the C++ functions that do the work. An entry joins a name, a
 * mode, a function pointer and one marker for each argument: App{} and Db{} stand for the
 * application handle and the database state, while Req names a value in the request and gives its
 * C++ type. main passes the finished table to the Dispatcher, which is given to the program's run
 * loop.
 */
#include "main/core/command_table.h"

#include "commands/create_credit_note_with_lines.h"
#include "commands/create_invoice_with_lines.h"
#include "commands/credit_notes.h"
#include "commands/invoice_lines.h"
#include "commands/invoices.h"
#include "commands/notifications.h"
#include "commands/onboarding.h"
#include "commands/update_credit_note.h"
#include "commands/update_credit_note_lines.h"
#include "commands/update_credit_note_status.h"
#include "commands/update_invoice.h"
#include "commands/update_invoice_lines.h"
#include "commands/update_invoice_status.h"
#include "commands/use_existing_database.h"
#include "database/database.h"
#include "main/core/params.h"

namespace shell {

namespace {

// Forwards both arguments and returns the Status unchanged. Its table entry lists App{} and then
// Db{}, in the order of these parameters, so the two must be changed together.
ledgrin::Status reinitialize(const app::AppHandle& app, database::DatabaseState& state) {
    return database::reinitialize_database(app, state);
}

}  // namespace

// Builds a new vector on every call. A new command needs the header of its function included above
// and an entry here whose markers follow the order of the function's parameters. The entries
// marked Async take App{} and no Db{}, while the Sync ones all take Db{}.
std::vector<CommandEntry> command_table() {
    // The quoted names are a contract with the page, and they differ between commands:
    // delete_invoice expects "id", get_invoice_lines expects "invoiceId". The compiler can't check
    // them. In update_invoice_status both values are strings, so swapping "invoiceId" and "status"
    // would still build, and the id would arrive as the status.
    return {
        // Data store, data folder and attachments.
        command("check_onboarding", Mode::Async, &commands::onboarding::check_onboarding, App{}),
        command("initialize_onboarding", Mode::Async, &commands::onboarding::initialize_onboarding, App{},
                Req<std::string>{"dataPath"}, Req<commands::onboarding::OnboardingCompany>{"company"}),
        command("use_existing_database", Mode::Async, &commands::use_existing_database::use_existing_database, App{},
                Req<std::string>{"dataPath"}),
        command("reinitialize_database", Mode::Sync, &reinitialize, App{}, Db{}),

        // Company profile, relations and contact persons.

        // Invoices and credit notes.
        command("get_invoices", Mode::Sync, &commands::invoices::get_invoices, Db{}),
        command("get_invoice_lines", Mode::Sync, &commands::invoice_lines::get_invoice_lines, Db{},
                Req<std::string>{"invoiceId"}),
        command("update_invoice", Mode::Sync, &commands::update_invoice::update_invoice, Db{},
                Req<types::Invoice>{"invoice"}),
        command("update_invoice_lines", Mode::Sync, &commands::update_invoice_lines::update_invoice_lines, Db{},
                Req<std::string>{"invoiceId"}, Req<std::vector<types::InvoiceLine>>{"lines"}),
        command("create_invoice_with_lines", Mode::Sync,
                &commands::create_invoice_with_lines::create_invoice_with_lines, Db{},
                Req<commands::create_invoice_with_lines::CreateInvoiceRequest>{"request"}),
        command("update_invoice_status", Mode::Sync, &commands::update_invoice_status::update_invoice_status, Db{},
                Req<std::string>{"invoiceId"}, Req<std::string>{"status"}),
        command("delete_invoice", Mode::Sync, &commands::invoices::delete_invoice, Db{}, Req<std::string>{"id"}),
        command("get_invoice_notifications", Mode::Sync, &commands::notifications::get_invoice_notifications, Db{},
                Req<int32_t>{"daysBeforeDue"}),
        command("get_credit_notes", Mode::Sync, &commands::credit_notes::get_credit_notes, Db{}),
        command("get_credit_note_lines", Mode::Sync, &commands::credit_notes::get_credit_note_lines, Db{},
                Req<std::string>{"creditNoteId"}),
        command("create_credit_note_with_lines", Mode::Sync,
                &commands::create_credit_note_with_lines::create_credit_note_with_lines, Db{},
                Req<commands::create_credit_note_with_lines::CreateCreditNoteRequest>{"request"}),
        command("update_credit_note", Mode::Sync, &commands::update_credit_note::update_credit_note, Db{},
                Req<commands::update_credit_note::UpdateCreditNoteRequest>{"request"}),
        command("update_credit_note_lines", Mode::Sync,
                &commands::update_credit_note_lines::update_credit_note_lines, Db{},
                Req<std::string>{"creditNoteId"}, Req<std::vector<types::CreditNoteLine>>{"lines"}),
        command("update_credit_note_status", Mode::Sync,
                &commands::update_credit_note_status::update_credit_note_status, Db{},
                Req<std::string>{"creditNoteId"}, Req<std::string>{"status"}),
        command("delete_credit_note", Mode::Sync, &commands::credit_notes::delete_credit_note, Db{},
                Req<std::string>{"id"}),

        // Quotes.

        // Expenses.

        // PDF documents.

        // Reports and dashboard.

        // Update check and telemetry.
    };
}

}  // namespace shell
