#include "commands/invoices/create_invoice_with_lines.h"

#include "commands/amount_checks.h"
#include "commands/document_checks.h"
#include "commands/invoices/invoice_lines.h"
#include "commands/invoices/invoice_numbering.h"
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
        LEDGRIN_TRY(inv.invoice_number, next_invoice_number(conn));
        inv.id = util::new_uuid_v4();
        inv.sent_at.reset();
        inv.created_at = util::rfc3339_utc_now();
        LEDGRIN_TRY(auto stmt, conn.prepare(
            "INSERT INTO invoices (id, company_id, business_id, contact_id, invoice_number, invoice_date, due_date, "
            "status, subtotal, vat_total, total, paid_at, sent_at, notes, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        stmt.bind_all(inv.id, inv.company_id, inv.business_id, inv.contact_id, inv.invoice_number, inv.invoice_date,
                      inv.due_date, inv.status, inv.subtotal, inv.vat_total, inv.total, inv.paid_at, inv.sent_at,
                      inv.notes, inv.created_at);
        LEDGRIN_CHECK(stmt.run());
        LEDGRIN_CHECK(invoices::insert_invoice_lines(conn, inv.id, request.lines));
        LEDGRIN_CHECK(tx.commit());
        return inv;
    });
}

}  // namespace commands::invoices
