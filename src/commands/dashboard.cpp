/*
 * Computes a company's dashboard figures, in cents, with one aggregate query per figure over
 * invoices, credit notes and expenses. The current month and year are fixed once as text and bound
 * to the queries that cover a period. Profit is then derived from two of the results, so it comes
 * last.
 */
#include "commands/dashboard.h"

#include "commands/common.h"
#include "commands/reports.h"
#include "util/clock.h"

namespace commands::dashboard {

using ledgrin::Err;
using ledgrin::Result;

namespace {

// The inner MAX works per invoice, so one credited beyond its total counts as 0 and doesn't lower
// the others: 10000 with 12000 credited next to an open 5000 gives 5000, not 3000. Draft credit
// notes don't count.
constexpr const char* kOutstandingSql = R"(
SELECT COALESCE(SUM(
    MAX(i.total - COALESCE((SELECT SUM(cn.total) FROM credit_notes cn
                            WHERE cn.original_invoice_id = i.id AND cn.status = 'sent'), 0), 0)
), 0)
FROM invoices i WHERE i.company_id = ?1 AND i.status IN ('sent', 'overdue'))";

// ?2 is the current period as the text strftime gives with the same format.
constexpr const char* kRevenueThisMonthSql = R"(
SELECT COALESCE((SELECT SUM(subtotal) FROM invoices
                 WHERE company_id = ?1 AND status = 'paid'
                 AND strftime('%Y-%m', paid_at) = ?2), 0)
     - COALESCE((SELECT SUM(cn.subtotal) FROM credit_notes cn
                 JOIN invoices i ON i.id = cn.original_invoice_id
                 WHERE cn.company_id = ?1 AND cn.status = 'sent' AND i.status = 'paid'
                 AND strftime('%Y-%m', cn.credit_note_date) = ?2), 0))";

// A credit note lowers the year of its own date, not the year of payment: 10000 paid in 2023 and
// 2000 credited in 2024 give 10000 and -2000.
constexpr const char* kRevenueThisYearSql = R"(
SELECT COALESCE((SELECT SUM(subtotal) FROM invoices
                 WHERE company_id = ?1 AND status = 'paid'
                 AND strftime('%Y', paid_at) = ?2), 0)
     - COALESCE((SELECT SUM(cn.subtotal) FROM credit_notes cn
                 JOIN invoices i ON i.id = cn.original_invoice_id
                 WHERE cn.company_id = ?1 AND cn.status = 'sent' AND i.status = 'paid'
                 AND strftime('%Y', cn.credit_note_date) = ?2), 0))";

constexpr const char* kExpensesThisMonthSql = R"(
SELECT COALESCE(SUM(amount), 0) FROM expenses
WHERE company_id = ?1 AND strftime('%Y-%m', paid_at) = ?2 AND paid_at IS NOT NULL)";

// `period` is null for a query without ?2. The queries yield one row even when nothing matches, so
// no row is an error, not a zero.
Result<int64_t> single_figure(db::Connection& conn, const char* sql, const std::string& company_id,
                              const std::string* period) {
    LEDGRIN_TRY(auto stmt, conn.prepare(sql));
    stmt.bind(1, company_id);
    if (period) stmt.bind(2, *period);
    LEDGRIN_TRY(bool row, stmt.step());
    if (!row) return Err("Query returned no rows");
    return reports::integer_column(stmt, 0);
}

}  // namespace

Result<DashboardStats> get_dashboard_stats(database::DatabaseState& state, const std::string& company_id) {
    // One instant for both periods, so a call at midnight on New Year's Eve
    // can't mix the old month with the new year.
    const std::string this_month = util::format_local(util::now(), "%Y-%m");
    // "2025-03" gives "2025", the form of strftime's '%Y'.
    const std::string this_year = this_month.substr(0, 4);
    return state.with_db([&](db::Connection& conn) -> Result<DashboardStats> {
        DashboardStats s;
        LEDGRIN_TRY(s.outstanding_invoices, single_figure(conn, kOutstandingSql, company_id, nullptr));
        LEDGRIN_TRY(s.revenue_this_month, single_figure(conn, kRevenueThisMonthSql, company_id, &this_month));
        LEDGRIN_TRY(s.revenue_this_year, single_figure(conn, kRevenueThisYearSql, company_id, &this_year));
        LEDGRIN_TRY(s.expenses_this_month, single_figure(conn, kExpensesThisMonthSql, company_id, &this_month));
        // A loss is a valid negative result; only a difference outside 64 bits is refused.
        if (__builtin_sub_overflow(s.revenue_this_month, s.expenses_this_month, &s.profit_this_month))
            return Err(kAmountTooLarge);
        return s;
    });
}

}  // namespace commands::dashboard
