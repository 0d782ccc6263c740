/*
 * Replaces an invoice's lines as a whole instead of matching old lines to new ones.
 * update_invoice_lines holds the transaction, the status guard and the line checks, then hands
 * over to replace_invoice_lines, which update_invoice also calls from its own transaction.
 */
#include "commands/invoices/update_invoice_lines.h"

#include "commands/amount_checks.h"
#include "commands/invoices/invoice_lines.h"
#include "commands/invoices/update_invoice.h"
#include "database/row_writer.h"

namespace commands::invoices {

using ledgrin::Err;
using ledgrin::Status;

Status update_invoice_lines(database::DatabaseState& state, const std::string& invoice_id,
                            const std::vector<types::InvoiceLine>& lines) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_TRY(bool frozen, invoices::is_sent_or_paid(conn, invoice_id));
        if (frozen) return Err(kLinesSentOrPaid);
        LEDGRIN_CHECK(check_sent_lines(line_values(lines)));
        LEDGRIN_CHECK(replace_invoice_lines(conn, invoice_id, lines));
        return tx.commit();
    });
}

Status replace_invoice_lines(db::Connection& conn, const std::string& invoice_id,
                             const std::vector<types::InvoiceLine>& lines) {
    // The delete goes by invoice id, so it has to run before the insert; afterwards it would take
    // the new lines too.
    LEDGRIN_CHECK(db::delete_lines<types::InvoiceLine>(conn, "invoice_lines", invoice_id));
    return invoices::insert_invoice_lines(conn, invoice_id, lines);
}

}  // namespace commands::invoices
