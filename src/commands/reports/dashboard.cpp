#include "commands/reports/dashboard.h"

#include <initializer_list>

#include "commands/document_checks.h"
#include "commands/reports/reports.h"
#include "database/row_reader.h"
#include "util/clock.h"

namespace commands::reports {

using ledgrin::Err;
using ledgrin::Result;

namespace {

constexpr const char* kOutstandingSql = R"(
SELECT COALESCE(SUM(
    MAX(i.total - COALESCE((SELECT SUM(cn.total) FROM credit_notes cn
                            WHERE cn.original_invoice_id = i.id AND cn.status = 'sent'), 0), 0)
), 0)
FROM invoices i WHERE i.company_id = ?1 AND i.status IN ('sent', 'overdue'))";

// Revenue of the current month (?2, "YYYY-MM") and year (?3, "YYYY") in one
// pass over the year's payments and credit notes: the month's rows are a
// subset of the year's, and walking the payments twice cost as much again.
constexpr const char* kRevenueSql = R"(
SELECT COALESCE(SUM(CASE WHEN month = ?2 THEN amount ELSE 0 END), 0), COALESCE(SUM(amount), 0) FROM (
    SELECT strftime('%Y-%m', paid_at) AS month, subtotal AS amount FROM invoices
    WHERE company_id = ?1 AND status = 'paid' AND strftime('%Y', paid_at) = ?3
    UNION ALL
    SELECT strftime('%Y-%m', cn.credit_note_date), -cn.subtotal FROM credit_notes cn
    JOIN invoices i ON i.id = cn.original_invoice_id
    WHERE cn.company_id = ?1 AND cn.status = 'sent' AND i.status = 'paid'
    AND strftime('%Y', cn.credit_note_date) = ?3
))";

// ?2 is the current month, "YYYY-MM".
constexpr const char* kExpensesThisMonthSql = R"(
SELECT COALESCE(SUM(amount), 0) FROM expenses
WHERE company_id = ?1 AND strftime('%Y-%m', paid_at) = ?2 AND paid_at IS NOT NULL)";

// Runs a single-row statement whose first parameter is the company id and
// whose further parameters are the given periods.
Result<db::Statement> single_row(db::Connection& conn, const char* sql, const std::string& company_id,
                                 std::initializer_list<const std::string*> periods) {
    LEDGRIN_TRY(auto stmt, conn.prepare(sql));
    stmt.bind(1, company_id);
    int i = 1;
    for (const std::string* p : periods) stmt.bind(++i, *p);
    LEDGRIN_TRY(bool row, stmt.step());
    if (!row) return Err(db::kNoRows);
    return stmt;
}

}  // namespace

Result<DashboardStats> get_dashboard_stats(database::DatabaseState& state, const std::string& company_id) {
    // One instant for both periods, so a call at midnight on New Year's Eve
    // can't mix the old month with the new year.
    const std::string this_month = util::format_local(util::now(), "%Y-%m");
    const std::string this_year = this_month.substr(0, 4);
    return state.with_db([&](db::Connection& conn) -> Result<DashboardStats> {
        DashboardStats s;
        LEDGRIN_TRY(auto outstanding, single_row(conn, kOutstandingSql, company_id, {}));
        LEDGRIN_TRY(s.outstanding_invoices, reports::integer_column(outstanding, 0));
        LEDGRIN_TRY(auto revenue, single_row(conn, kRevenueSql, company_id, {&this_month, &this_year}));
        LEDGRIN_TRY(s.revenue_this_month, reports::integer_column(revenue, 0));
        LEDGRIN_TRY(s.revenue_this_year, reports::integer_column(revenue, 1));
        LEDGRIN_TRY(auto expenses, single_row(conn, kExpensesThisMonthSql, company_id, {&this_month}));
        LEDGRIN_TRY(s.expenses_this_month, reports::integer_column(expenses, 0));
        if (__builtin_sub_overflow(s.revenue_this_month, s.expenses_this_month, &s.profit_this_month))
            return Err(kAmountTooLarge);
        return s;
    });
}

}  // namespace commands::reports
