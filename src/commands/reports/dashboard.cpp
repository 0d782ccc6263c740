#include "commands/reports/dashboard.h"

#include "commands/amount_checks.h"
#include "commands/reports/local_calendar.h"
#include "database/row_reader.h"
#include "util/clock.h"

namespace commands::reports {

using ledgrin::Result;

namespace {

constexpr const char* kOutstandingSql = R"(
SELECT COALESCE(SUM(
    MAX(i.total - COALESCE((SELECT SUM(cn.total) FROM credit_notes cn
                            WHERE cn.original_invoice_id = i.id AND cn.status = 'sent'), 0), 0)
), 0) AS outstanding_invoices
FROM invoices i WHERE i.company_id = ?1 AND i.status IN ('sent', 'overdue'))";

const std::string kPaidMonth = local_strftime("%Y-%m", "paid_at");
const std::string kPaidYear = local_strftime("%Y", "paid_at");

// Revenue of the current month (?2, "YYYY-MM") and year (?3, "YYYY") in one
// pass over the year's payments and credit notes: the month's rows are a
// subset of the year's, and walking the payments twice cost as much again.
const std::string kRevenueSql = R"(
SELECT COALESCE(SUM(CASE WHEN month = ?2 THEN amount ELSE 0 END), 0) AS revenue_this_month,
       COALESCE(SUM(amount), 0) AS revenue_this_year FROM (
    SELECT )" + kPaidMonth + R"( AS month, subtotal AS amount FROM invoices
    WHERE company_id = ?1 AND status = 'paid' AND )" + kPaidYear + R"( = ?3
    UNION ALL
    SELECT strftime('%Y-%m', cn.credit_note_date), -cn.subtotal FROM credit_notes cn
    JOIN invoices i ON i.id = cn.original_invoice_id
    WHERE cn.company_id = ?1 AND cn.status = 'sent' AND i.status = 'paid'
    AND strftime('%Y', cn.credit_note_date) = ?3
))";

// ?2 is the current month, "YYYY-MM".
const std::string kExpensesThisMonthSql = R"(
SELECT COALESCE(SUM(amount), 0) AS expenses_this_month FROM expenses
WHERE company_id = ?1 AND )" + kPaidMonth + R"( = ?2 AND paid_at IS NOT NULL)";

}  // namespace

Result<DashboardStats> get_dashboard_stats(database::DatabaseState& state, const std::string& company_id) {
    // One instant for both periods, so a call at midnight on New Year's Eve
    // can't mix the old month with the new year.
    const std::string this_month = util::format_local(util::now(), "%Y-%m");
    const std::string this_year = this_month.substr(0, 4);
    return state.with_db([&](db::Connection& conn) -> Result<DashboardStats> {
        DashboardStats s;
        namespace col = db::columns;
        LEDGRIN_TRY(auto outstanding, db::single_row(conn, kOutstandingSql, company_id));
        LEDGRIN_TRY(s.outstanding_invoices, col::int64(outstanding, 0, "outstanding_invoices"));
        LEDGRIN_TRY(auto revenue, db::single_row(conn, kRevenueSql, company_id, this_month, this_year));
        LEDGRIN_TRY(s.revenue_this_month, col::int64(revenue, 0, "revenue_this_month"));
        LEDGRIN_TRY(s.revenue_this_year, col::int64(revenue, 1, "revenue_this_year"));
        LEDGRIN_TRY(auto expenses, db::single_row(conn, kExpensesThisMonthSql, company_id, this_month));
        LEDGRIN_TRY(s.expenses_this_month, col::int64(expenses, 0, "expenses_this_month"));
        LEDGRIN_TRY(s.profit_this_month, checked_sub_cents(s.revenue_this_month, s.expenses_this_month));
        return s;
    });
}

}  // namespace commands::reports
