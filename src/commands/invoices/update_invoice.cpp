/*
 * Stores an edit of an invoice in one transaction. The date and amount checks need no database
 * read and run first; the stored status then decides whether the edit may go on, and the header
 * row is written before the lines. update_invoice_lines applies the same status guard in a
 * transaction of its own.
 */
#include "commands/invoices/update_invoice.h"

#include "commands/amount_checks.h"
#include "commands/document_checks.h"
#include "commands/gone_records.h"
#include "commands/invoices/invoices.h"
#include "commands/invoices/status.h"
#include "commands/invoices/update_invoice_lines.h"
#include "database/row_reader.h"

namespace commands::invoices {

using ledgrin::Err;
using ledgrin::Result;
using ledgrin::Status;

Result<bool> is_sent_or_paid(db::Connection& conn, const std::string& invoice_id) {
    LEDGRIN_TRY(auto stmt, stored_row(conn, kInvoiceGone, "SELECT status FROM invoices WHERE id = ?", invoice_id));
    const auto status = db::columns::text(stmt, 0, "status");
    if (!status.ok()) return Err(status.error());
    // An invoice past its due date is still stored as 'sent', because "overdue" is only computed,
    // so it is frozen by the first comparison.
    return *status == InvoiceStatus::kSent || *status == InvoiceStatus::kPaid;
}

Status update_invoice(database::DatabaseState& state, const types::Invoice& invoice,
                      const std::optional<std::vector<types::InvoiceLine>>& lines) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_CHECK(require_real_date(invoice.invoice_date, "Factuurdatum"));
        LEDGRIN_CHECK(require_real_date(invoice.due_date, "Vervaldatum"));
        LEDGRIN_CHECK(require_document_amounts(invoice.subtotal, invoice.vat_total, invoice.total));
        // Begun before the status is read, so the guard and the writes it allows belong to one
        // transaction.
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_TRY(bool frozen, is_sent_or_paid(conn, invoice.id));
        if (frozen) return Err(kInvoiceSentOrPaid);
        if (lines) LEDGRIN_CHECK(check_sent_lines(line_values(*lines)));
        LEDGRIN_TRY(auto stmt, conn.prepare(
            "UPDATE invoices SET business_id = ?, invoice_date = ?, due_date = ?, subtotal = ?, vat_total = ?, "
            "total = ?, notes = ? WHERE id = ?"));
        stmt.bind_all(invoice.business_id, invoice.invoice_date, invoice.due_date, invoice.subtotal,
                      invoice.vat_total, invoice.total, invoice.notes, invoice.id);
        // An id without a row was already refused by the guard, so the number of changed rows is
        // not looked at here.
        LEDGRIN_CHECK(stmt.run());
        // Only an absent list skips this step; an empty list counts as given.
        if (lines) LEDGRIN_CHECK(replace_invoice_lines(conn, invoice.id, *lines));
        return tx.commit();
    });
}

}  // namespace commands::invoices
