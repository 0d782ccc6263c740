/*
 * Stores an invoice row, lists invoices as JSON text and deletes an invoice whose status permits
 * it. The overdue status is computed in the list query from today's local date and is not written
 * back, whereas deletion looks at the stored status. Deletion reads that status, unlinks the quote
 * and removes the row in one transaction.
 */
#include "commands/invoices/invoices.h"

#include <sqlite3.h>

#include "commands/invoices/status.h"
#include "database/row_reader.h"
#include "database/row_writer.h"
#include "util/clock.h"

namespace commands::invoices {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;
using ledgrin::Status;

namespace {

constexpr const char* kNotFound = "Factuur niet gevonden.";
constexpr const char* kOnlyDraftsDeletable =
    "Alleen concept-facturen kunnen worden verwijderd. Verzonden of betaalde facturen moeten worden geannuleerd of "
    "gecrediteerd.";

}  // namespace

// The record is written as it comes, so the caller fills in id, number and creation time
// beforehand, as create_invoice_with_lines does.
Status insert_invoice(db::Connection& conn, const types::Invoice& invoice) {
    return db::insert_row(conn, "invoices", invoice);
}

Result<types::JsonText> get_invoices(database::DatabaseState& state, const std::optional<std::string>& invoice_id) {
    return state.with_db([&](db::Connection& conn) -> Result<types::JsonText> {
        // With today at 2025-03-02, a sent invoice due on 2025-03-01 is listed as overdue and one
        // due on 2025-03-02 is still sent. A due date SQLite cannot read makes the comparison
        // NULL, which leaves the stored status.
        LEDGRIN_TRY(auto stmt, conn.prepare(
            "SELECT " +
            db::column_list<types::Invoice>(
                {{"status", "CASE WHEN status = 'sent' AND date(due_date) < date(?1) THEN 'overdue' ELSE status END"}}) +
            " FROM invoices" + (invoice_id ? " WHERE id = ?2" : "") + " ORDER BY invoice_date DESC"));
        stmt.bind(1, util::local_date_today());
        if (invoice_id) stmt.bind(2, *invoice_id);
        // The longest list of the program goes from the rows to its text directly.
        return db::json_rows<types::Invoice>(stmt);
    });
}

Status delete_invoice(database::DatabaseState& state, const std::string& id) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        {
            auto stmt = db::single_row(conn, "SELECT status FROM invoices WHERE id = ?", id);
            // Any failure to read the row or its status, not just a missing invoice, is answered
            // as not found.
            if (!stmt.ok()) return Err(kNotFound);
            auto status = db::columns::text(*stmt, 0, "status");
            if (!status.ok()) return Err(kNotFound);
            if (*status != InvoiceStatus::kDraft && *status != InvoiceStatus::kCancelled)
                return Err(kOnlyDraftsDeletable);
        }
        // The link is cleared first, so the quote no longer refers to the invoice when its row
        // goes.
        LEDGRIN_TRY(auto unlink, conn.prepare("UPDATE offertes SET invoice_id = NULL WHERE invoice_id = ?"));
        LEDGRIN_CHECK(unlink.bind(1, id).run());
        // A credit note still referring to the invoice fails this delete; the
        // transaction then puts the quote link back.
        LEDGRIN_TRY(auto del, conn.prepare("DELETE FROM invoices WHERE id = ?"));
        LEDGRIN_CHECK(del.bind(1, id).run());
        return tx.commit();
    });
}

}  // namespace commands::invoices
