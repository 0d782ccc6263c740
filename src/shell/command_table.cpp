/*
 * Binds each command's text name to the function under commands/ that carries it out, along with
 * how it is run, whether it counts as a write, and where its arguments come from. Building the
 * list runs none of the commands; it only pairs them with their descriptions through the helpers
 * of shell/params.h. App, Db and Tel ask for objects of the program itself, while Req and Opt name
 * a required or an optional argument and its type. An entry therefore has to change together with
 * its function's signature and with the names its callers send.
 */
#include "shell/command_table.h"

#include "commands/credit_notes/create_credit_note_with_lines.h"
#include "commands/credit_notes/credit_notes.h"
#include "commands/credit_notes/update_credit_note.h"
#include "commands/credit_notes/update_credit_note_lines.h"
#include "commands/credit_notes/update_credit_note_status.h"
#include "commands/data_folder/file_management.h"
#include "commands/data_folder/get_logo_base64.h"
#include "commands/data_folder/onboarding.h"
#include "commands/data_folder/reinitialize_database.h"
#include "commands/data_folder/use_existing_database.h"
#include "commands/documents/exports.h"
#include "commands/documents/fonts.h"
#include "commands/documents/mail.h"
#include "commands/expenses/create_expense_with_lines.h"
#include "commands/expenses/expense_categories.h"
#include "commands/expenses/expense_lines.h"
#include "commands/expenses/expenses.h"
#include "commands/expenses/update_expense.h"
#include "commands/expenses/update_expense_lines.h"
#include "commands/invoices/create_invoice_with_lines.h"
#include "commands/invoices/invoice_lines.h"
#include "commands/invoices/invoices.h"
#include "commands/invoices/notifications.h"
#include "commands/invoices/update_invoice.h"
#include "commands/invoices/update_invoice_lines.h"
#include "commands/invoices/update_invoice_status.h"
#include "commands/offertes/archive_offerte.h"
#include "commands/offertes/convert_offerte_to_invoice.h"
#include "commands/offertes/create_offerte_with_lines.h"
#include "commands/offertes/delete_offerte.h"
#include "commands/offertes/duplicate_offerte.h"
#include "commands/offertes/get_offerte_for_invoice.h"
#include "commands/offertes/offerte_dashboard.h"
#include "commands/offertes/offerte_defaults.h"
#include "commands/offertes/offerte_lines.h"
#include "commands/offertes/offertes.h"
#include "commands/offertes/update_offerte.h"
#include "commands/offertes/update_offerte_status.h"
#include "commands/relations/businesses.h"
#include "commands/relations/company.h"
#include "commands/relations/contacts.h"
#include "commands/relations/create_business.h"
#include "commands/relations/delete_business.h"
#include "commands/relations/update_business.h"
#include "commands/reports/dashboard.h"
#include "commands/reports/reports.h"
#include "commands/telemetry/telemetry.h"
#include "commands/telemetry/updater.h"
#include "database/database.h"
#include "shell/params.h"

namespace shell {

// Each call builds a new vector, which the caller owns. In an entry, what follows the function
// pointer stands in the order of the function's parameters, the program's objects first. Types
// can't tell two texts apart: swapping "invoiceId" and "path" at export_invoice_pdf would go
// unnoticed until it runs. Argument names aren't uniform, so copy them with care: delete_invoice
// and delete_credit_note take "id" but delete_offerte takes "offerteId", and update_invoice_status
// takes "status" where update_offerte_status takes "newStatus".
std::vector<CommandEntry> command_table() {
    // Most commands on the database are Sync. Async are those of the data folder and attachments,
    // except reinitialize_database, along with the PDF exports and delete_expense; the ones that
    // may wait on the network or a mail program use command_on_worker, which takes no Mode. Write
    // marks more than database changes: copying an attachment and exporting a PDF count too.
    // NoWrite isn't the same as having no effect: caching a font, opening a mail and recording
    // telemetry events carry it, while the telemetry opt-out, a choice to be kept, is a Write.
    // Weigh both values anew for a new entry.
    return {
        // Data store, data folder and attachments.
        command("check_onboarding", Mode::Async, Effect::NoWrite, &commands::data_folder::check_onboarding, App{}),
        command("initialize_onboarding", Mode::Async, Effect::Write,
                &commands::data_folder::initialize_onboarding, App{},
                Req<std::string>{"dataPath"}, Req<commands::data_folder::OnboardingCompany>{"company"}),
        command("use_existing_database", Mode::Async, Effect::Write,
                &commands::data_folder::use_existing_database, App{},
                Req<std::string>{"dataPath"}),
        // Opening the database again changes nothing stored.
        command("reinitialize_database", Mode::Sync, Effect::NoWrite, &commands::data_folder::reinitialize_database,
                App{}, Db{}),
        // A copy that the end of the program cuts short takes itself away again
        // (commands/data_folder/file_management.h).
        command("copy_attachment", Mode::Async, Effect::Write, &commands::data_folder::copy_attachment, App{},
                Req<std::string>{"sourcePath"}),
        command("get_attachment_path", Mode::Async, Effect::NoWrite, &commands::data_folder::get_attachment_path, App{},
                Req<std::string>{"relativePath"}),
        command("delete_attachment", Mode::Async, Effect::Write, &commands::data_folder::delete_attachment, App{},
                Req<std::string>{"relativePath"}),
        command("get_logo_base64", Mode::Async, Effect::NoWrite, &commands::data_folder::get_logo_base64, App{},
                Req<std::string>{"relativePath"}),

        // Company profile, relations and contact persons.
        command("get_company", Mode::Sync, Effect::NoWrite, &commands::relations::get_company, Db{}),
        command("update_company", Mode::Sync, Effect::Write, &commands::relations::update_company, App{}, Db{},
                Req<types::Company>{"company"}),
        command("get_businesses", Mode::Sync, Effect::NoWrite, &commands::relations::get_businesses, Db{}),
        command("create_business", Mode::Sync, Effect::Write, &commands::relations::create_business, Db{},
                Req<types::Business>{"business"}),
        command("update_business", Mode::Sync, Effect::Write, &commands::relations::update_business, Db{},
                Req<types::Business>{"business"}),
        command("delete_business", Mode::Sync, Effect::Write, &commands::relations::delete_business, Db{},
                Req<std::string>{"id"}),
        command("get_business_contacts", Mode::Sync, Effect::NoWrite, &commands::relations::get_business_contacts, Db{},
                Req<std::string>{"businessId"}),
        command("create_business_contact", Mode::Sync, Effect::Write,
                &commands::relations::create_business_contact, Db{},
                Req<types::BusinessContact>{"contact"}),
        command("update_business_contact", Mode::Sync, Effect::Write,
                &commands::relations::update_business_contact, Db{},
                Req<types::BusinessContact>{"contact"}),
        command("delete_business_contact", Mode::Sync, Effect::Write,
                &commands::relations::delete_business_contact, Db{},
                Req<std::string>{"id"}),

        // Invoices and credit notes.
        command("get_invoices", Mode::Sync, Effect::NoWrite, &commands::invoices::get_invoices, Db{},
                Opt<std::string>{"invoiceId"}),
        command("get_invoice_lines", Mode::Sync, Effect::NoWrite, &commands::invoices::get_invoice_lines, Db{},
                Req<std::string>{"invoiceId"}),
        command("update_invoice", Mode::Sync, Effect::Write, &commands::invoices::update_invoice, Db{},
                Req<types::Invoice>{"invoice"}, Opt<std::vector<types::InvoiceLine>>{"lines"}),
        command("update_invoice_lines", Mode::Sync, Effect::Write, &commands::invoices::update_invoice_lines, Db{},
                Req<std::string>{"invoiceId"}, Req<std::vector<types::InvoiceLine>>{"lines"}),
        command("create_invoice_with_lines", Mode::Sync, Effect::Write,
                &commands::invoices::create_invoice_with_lines, Db{},
                Req<commands::invoices::CreateInvoiceRequest>{"request"}),
        command("update_invoice_status", Mode::Sync, Effect::Write, &commands::invoices::update_invoice_status, Db{},
                Req<std::string>{"invoiceId"}, Req<std::string>{"status"}),
        command("delete_invoice", Mode::Sync, Effect::Write,
                &commands::invoices::delete_invoice, Db{}, Req<std::string>{"id"}),
        command("get_invoice_notifications", Mode::Sync, Effect::NoWrite,
                &commands::invoices::get_invoice_notifications, Db{},
                Req<int32_t>{"daysBeforeDue"}),
        command("get_credit_notes", Mode::Sync, Effect::NoWrite, &commands::credit_notes::get_credit_notes, Db{}),
        command("get_credit_note_lines", Mode::Sync, Effect::NoWrite,
                &commands::credit_notes::get_credit_note_lines, Db{},
                Req<std::string>{"creditNoteId"}),
        command("create_credit_note_with_lines", Mode::Sync, Effect::Write,
                &commands::credit_notes::create_credit_note_with_lines, Db{},
                Req<commands::credit_notes::CreateCreditNoteRequest>{"request"}),
        command("update_credit_note", Mode::Sync, Effect::Write, &commands::credit_notes::update_credit_note, Db{},
                Req<commands::credit_notes::UpdateCreditNoteRequest>{"request"},
                Opt<std::vector<types::CreditNoteLine>>{"lines"}),
        command("update_credit_note_lines", Mode::Sync, Effect::Write,
                &commands::credit_notes::update_credit_note_lines, Db{},
                Req<std::string>{"creditNoteId"}, Req<std::vector<types::CreditNoteLine>>{"lines"}),
        command("update_credit_note_status", Mode::Sync, Effect::Write,
                &commands::credit_notes::update_credit_note_status, Db{},
                Req<std::string>{"creditNoteId"}, Req<std::string>{"status"}),
        command("delete_credit_note", Mode::Sync, Effect::Write, &commands::credit_notes::delete_credit_note, Db{},
                Req<std::string>{"id"}),

        // Quotes.
        command("get_offertes", Mode::Sync, Effect::NoWrite, &commands::offertes::get_offertes, Db{}),
        command("get_offerte", Mode::Sync, Effect::NoWrite,
                &commands::offertes::get_offerte, Db{}, Req<std::string>{"offerteId"}),
        command("get_offerte_lines", Mode::Sync, Effect::NoWrite, &commands::offertes::get_offerte_lines, Db{},
                Req<std::string>{"offerteId"}),
        command("create_offerte_with_lines", Mode::Sync, Effect::Write,
                &commands::offertes::create_offerte_with_lines, Db{},
                Req<commands::offertes::CreateOfferteRequest>{"request"}),
        command("update_offerte", Mode::Sync, Effect::Write, &commands::offertes::update_offerte, Db{},
                Req<commands::offertes::UpdateOfferteRequest>{"request"}),
        command("update_offerte_status", Mode::Sync, Effect::Write, &commands::offertes::update_offerte_status, Db{},
                Req<std::string>{"offerteId"}, Req<std::string>{"newStatus"}),
        command("delete_offerte", Mode::Sync, Effect::Write, &commands::offertes::delete_offerte, Db{},
                Req<std::string>{"offerteId"}),
        command("duplicate_offerte", Mode::Sync, Effect::Write, &commands::offertes::duplicate_offerte, Db{},
                Req<std::string>{"offerteId"}),
        command("archive_offerte", Mode::Sync, Effect::Write, &commands::offertes::archive_offerte, Db{},
                Req<std::string>{"offerteId"}),
        command("unarchive_offerte", Mode::Sync, Effect::Write, &commands::offertes::unarchive_offerte, Db{},
                Req<std::string>{"offerteId"}),
        command("convert_offerte_to_invoice", Mode::Sync, Effect::Write,
                &commands::offertes::convert_offerte_to_invoice, Db{},
                Req<std::string>{"offerteId"}, Opt<std::string>{"dueDate"}),
        command("get_offerte_for_invoice", Mode::Sync, Effect::NoWrite, &commands::offertes::get_offerte_for_invoice,
                Db{}, Req<std::string>{"invoiceId"}),
        command("get_offerte_defaults", Mode::Sync, Effect::NoWrite, &commands::offertes::get_offerte_defaults, Db{}),
        command("update_offerte_defaults", Mode::Sync, Effect::Write,
                &commands::offertes::update_offerte_defaults, Db{},
                Opt<std::string>{"introText"}, Opt<std::string>{"outroText"}),

        // Expenses.
        command("get_expenses", Mode::Sync, Effect::NoWrite, &commands::expenses::get_expenses, Db{},
                Opt<std::string>{"expenseId"}),
        command("get_expense_lines", Mode::Sync, Effect::NoWrite, &commands::expenses::get_expense_lines, Db{},
                Req<std::string>{"expenseId"}),
        command("create_expense_with_lines", Mode::Sync, Effect::Write,
                &commands::expenses::create_expense_with_lines, App{}, Db{},
                Req<commands::expenses::CreateExpenseRequest>{"request"}),
        command("update_expense", Mode::Sync, Effect::Write, &commands::expenses::update_expense, App{}, Db{},
                Req<types::Expense>{"expense"}, Opt<std::vector<types::ExpenseLine>>{"lines"}),
        command("update_expense_lines", Mode::Sync, Effect::Write, &commands::expenses::update_expense_lines, Db{},
                Req<std::string>{"expenseId"}, Req<std::vector<types::ExpenseLine>>{"lines"}),
        command("mark_expense_as_paid", Mode::Sync, Effect::Write, &commands::expenses::mark_expense_as_paid, Db{},
                Req<std::string>{"expenseId"}),
        command("delete_expense", Mode::Async, Effect::Write, &commands::expenses::delete_expense, App{}, Db{},
                Req<std::string>{"id"}),
        command("get_expense_categories", Mode::Sync, Effect::NoWrite,
                &commands::expenses::get_expense_categories, Db{},
                Req<std::string>{"companyId"}, Opt<bool>{"includeInactive"}),
        command("create_expense_category", Mode::Sync, Effect::Write, &commands::expenses::create_expense_category,
                Db{}, Req<types::ExpenseCategory>{"category"}),
        command("update_expense_category", Mode::Sync, Effect::Write, &commands::expenses::update_expense_category,
                Db{}, Req<types::ExpenseCategory>{"category"}),
        command("delete_expense_category", Mode::Sync, Effect::Write, &commands::expenses::delete_expense_category,
                Db{}, Req<std::string>{"id"}),

        // PDF documents. The mail hand-off and the font download block for as long
        // as rendering, the mail program or the network take: off the command thread.
        command("export_invoice_pdf", Mode::Async, Effect::Write, &commands::documents::export_invoice_pdf, App{}, Db{},
                Req<std::string>{"invoiceId"}, Req<std::string>{"path"}),
        command("export_offerte_pdf", Mode::Async, Effect::Write, &commands::documents::export_offerte_pdf, App{}, Db{},
                Req<std::string>{"offerteId"}, Req<std::string>{"path"}),
        command("export_credit_note_pdf", Mode::Async, Effect::Write,
                &commands::documents::export_credit_note_pdf, App{}, Db{},
                Req<std::string>{"creditNoteId"}, Req<std::string>{"path"}),
        command_on_worker("open_invoice_in_mail", Effect::NoWrite,
                          &commands::documents::open_invoice_in_mail, App{}, Db{},
                          Req<std::string>{"invoiceId"}),
        command_on_worker("open_credit_note_in_mail", Effect::NoWrite,
                          &commands::documents::open_credit_note_in_mail, App{}, Db{},
                          Req<std::string>{"creditNoteId"}),
        command_on_worker("ensure_invoice_font_cached", Effect::NoWrite,
                          &commands::documents::ensure_invoice_font_cached, App{},
                          Req<std::string>{"fontId"}),

        // Reports and dashboard.
        command("get_dashboard_stats", Mode::Sync, Effect::NoWrite, &commands::reports::get_dashboard_stats, Db{},
                Req<std::string>{"companyId"}),
        command("get_offerte_dashboard_stats", Mode::Sync, Effect::NoWrite,
                &commands::offertes::get_offerte_dashboard_stats, Db{}),
        command("get_monthly_revenue", Mode::Sync, Effect::NoWrite, &commands::reports::get_monthly_revenue, Db{},
                Req<int32_t>{"year"}, Opt<int32_t>{"quarter"}, Opt<int32_t>{"month"}),
        command("get_monthly_expenses", Mode::Sync, Effect::NoWrite, &commands::reports::get_monthly_expenses, Db{},
                Req<int32_t>{"year"}),
        command("get_expenses_by_category", Mode::Sync, Effect::NoWrite,
                &commands::reports::get_expenses_by_category, Db{},
                Req<int32_t>{"year"}, Opt<int32_t>{"quarter"}, Opt<int32_t>{"month"}),
        command("get_available_years", Mode::Sync, Effect::NoWrite, &commands::reports::get_available_years, Db{}),
        command("get_available_months", Mode::Sync, Effect::NoWrite, &commands::reports::get_available_months, Db{},
                Req<int32_t>{"year"}),
        command("get_available_quarters", Mode::Sync, Effect::NoWrite, &commands::reports::get_available_quarters, Db{},
                Req<int32_t>{"year"}),

        // Update check and telemetry.
        command_on_worker("check_for_update", Effect::NoWrite, &commands::telemetry::check_for_update),
        command("telemetry_get_opt_out", Mode::Sync, Effect::NoWrite,
                &commands::telemetry::telemetry_get_opt_out, Tel{}),
        // The user's own choice, kept in telemetry.json: stored also at the end.
        command("telemetry_set_opt_out", Mode::Sync, Effect::Write, &commands::telemetry::telemetry_set_opt_out, Tel{},
                Req<bool>{"optOut"}),
        command("telemetry_record_screen_view", Mode::Sync, Effect::NoWrite,
                &commands::telemetry::telemetry_record_screen_view,
                Tel{}, Req<std::string>{"screen"}),
        command("telemetry_record_feature", Mode::Sync, Effect::NoWrite,
                &commands::telemetry::telemetry_record_feature, Tel{},
                Req<std::string>{"name"}, Opt<Json>{"meta"}),
        command("telemetry_record_crash", Mode::Sync, Effect::NoWrite,
                &commands::telemetry::telemetry_record_crash, Tel{},
                Req<std::string>{"message"}),
        command("telemetry_record_update_check", Mode::Sync, Effect::NoWrite,
                &commands::telemetry::telemetry_record_update_check,
                Tel{}, Req<Json>{"meta"}),
    };
}

}  // namespace shell
