/*
 * Sets an invoice's status with a single UPDATE, chosen by whether the new status has a timestamp
 * column of its own.
 */
#include "commands/invoices/update_invoice_status.h"

#include "commands/gone_records.h"
#include "commands/invoices/status.h"
#include "util/clock.h"

namespace commands::invoices {

using ledgrin::Status;

Status update_invoice_status(database::DatabaseState& state, const std::string& invoice_id,
                             const std::string& status) {
    return state.with_db([&](db::Connection& conn) -> Status {
        if (status == InvoiceStatus::kPaid || status == InvoiceStatus::kSent) {
            // COALESCE keeps a stamp that is already there: an invoice paid on Monday, set back to
            // 'sent' and marked paid again on Friday keeps Monday's paid_at. Both texts take their
            // values in the same order, so one bind serves either.
            LEDGRIN_TRY(auto stmt, conn.prepare(status == InvoiceStatus::kPaid
                ? "UPDATE invoices SET status = ?, paid_at = COALESCE(paid_at, ?) WHERE id = ?"
                : "UPDATE invoices SET status = ?, sent_at = COALESCE(sent_at, ?) WHERE id = ?"));
            return update_stored(conn, stmt.bind_all(status, util::rfc3339_utc_now(), invoice_id), kInvoiceGone);
        }
        LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE invoices SET status = ? WHERE id = ?"));
        return update_stored(conn, stmt.bind_all(status, invoice_id), kInvoiceGone);
    });
}

}  // namespace commands::invoices
