/*
 * Creates an invoice with its lines from one request. Dates, document amounts and lines are
 * checked before the transaction begins, so refused input writes nothing. Within the transaction a
 * copy of the sent invoice gets its number, id and creation time, then the invoice row and its
 * lines are inserted, and that copy is the answer.
 */
#include "commands/invoices/create_invoice_with_lines.h"

#include "commands/amount_checks.h"
#include "commands/document_checks.h"
#include "commands/invoices/invoice_lines.h"
#include "commands/invoices/invoice_numbering.h"
#include "commands/invoices/invoices.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::invoices {

using ledgrin::Result;

Result<types::Invoice> create_invoice_with_lines(database::DatabaseState& state, const CreateInvoiceRequest& request) {
    return state.with_db([&](db::Connection& conn) -> Result<types::Invoice> {
        LEDGRIN_CHECK(require_real_date(request.invoice.invoice_date, "Factuurdatum"));
        LEDGRIN_CHECK(require_real_date(request.invoice.due_date, "Vervaldatum"));
        LEDGRIN_CHECK(require_document_amounts(request.invoice.subtotal, request.invoice.vat_total,
                                               request.invoice.total));
        LEDGRIN_CHECK(check_sent_lines(line_values(request.lines)));
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        types::Invoice inv = request.invoice;
        // Read inside the transaction that also inserts the invoice: with 7 as the highest
        // sequence of 2025, this gives INV-2025-0008.
        LEDGRIN_TRY(inv.invoice_number, next_invoice_number(conn));
        inv.id = util::new_uuid_v4();
        inv.sent_at.reset();
        inv.created_at = util::rfc3339_utc_now();
        LEDGRIN_CHECK(invoices::insert_invoice(conn, inv));
        LEDGRIN_CHECK(invoices::insert_invoice_lines(conn, inv.id, request.lines));
        LEDGRIN_CHECK(tx.commit());
        return inv;
    });
}

}  // namespace commands::invoices
