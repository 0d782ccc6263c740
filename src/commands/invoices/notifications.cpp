/*
 * Builds the payment reminders: sent invoices that are overdue or fall due within the given number
 * of days and still have an amount open. The query selects on status and due date and adds up the
 * sent credit notes; the loop then works out the open amount and the day count for each row. Dates
 * are turned into day numbers, so that adding and subtracting them is plain integer arithmetic.
 */
#include "commands/invoices/notifications.h"

#include <algorithm>

#include "commands/amount_checks.h"
#include "commands/invoices/invoices.h"
#include "database/row_reader.h"
#include "util/clock.h"

namespace commands::invoices {

using ledgrin::Err;
using ledgrin::Result;

namespace {

// The last day the "YYYY-MM-DD" form can write.
const int64_t kLastWritableDay = util::days_from_civil({9999, 12, 31});

}  // namespace

Result<std::vector<InvoiceNotification>> get_invoice_notifications(database::DatabaseState& state,
                                                                   int32_t days_before_due) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<InvoiceNotification>> {
        const auto today = util::parse_date(util::local_date_today());
        if (!today) return Err("Invalid date calculation");
        const int64_t today_days = util::days_from_civil(*today);
        // A negative span counts as zero, which still covers today and everything overdue. From
        // 2025-03-07 with 7 days the limit is 2025-03-14. The sum is made in 64 bits, so a large
        // span cannot overflow before the check below.
        const int64_t limit_days = today_days + std::max<int32_t>(days_before_due, 0);
        if (limit_days > kLastWritableDay) return Err("Invalid date calculation");

        // Overdue invoices are still stored as 'sent', so this one status covers them too.
        // COALESCE gives 0 for an invoice without sent credit notes.
        LEDGRIN_TRY(auto stmt, conn.prepare(
            "SELECT i.id, i.invoice_number, i.due_date, i.total, "
            "(SELECT COALESCE(SUM(c.total), 0) FROM credit_notes c "
            " WHERE c.original_invoice_id = i.id AND c.status = 'sent') "
            "FROM invoices i WHERE i.status = 'sent' AND date(i.due_date) <= date(?) "
            "ORDER BY i.due_date"));
        stmt.bind(1, util::format_date(util::civil_from_days(limit_days)));
        std::vector<InvoiceNotification> out;
        for (;;) {
            LEDGRIN_TRY(bool row, stmt.step());
            if (!row) break;
            LEDGRIN_TRY(int64_t total, db::columns::int64(stmt, 3, "total"));
            LEDGRIN_TRY(int64_t credited, db::columns::int64(stmt, 4, "credited"));
            LEDGRIN_TRY(int64_t outstanding, checked_sub_cents(total, credited));
            // A total of 12100 with 2100 credited leaves 10000 open; an invoice credited in full,
            // or beyond, needs no reminder.
            if (outstanding <= 0) continue;
            InvoiceNotification n;
            LEDGRIN_TRY(n.due_date, db::columns::text(stmt, 2, "due_date"));
            // SQLite also reads forms like "2025-03-07 10:00" as a date; such a
            // row can't be counted in whole days, and one odd row must not
            // hide every other reminder.
            const auto due = util::parse_date(n.due_date);
            if (!due) continue;
            LEDGRIN_TRY(n.invoice_id, db::columns::text(stmt, 0, "id"));
            LEDGRIN_TRY(n.invoice_number, db::columns::text(stmt, 1, "invoice_number"));
            // Due on 2025-03-05 with today at 2025-03-07 gives -2, which is overdue; due today
            // gives 0, which is not.
            n.days_until_due = util::days_from_civil(*due) - today_days;
            n.is_overdue = n.days_until_due < 0;
            n.amount = outstanding;
            out.push_back(std::move(n));
        }
        return out;
    });
}

}  // namespace commands::invoices
