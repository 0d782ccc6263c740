#include "commands/reports/reports.h"

#include <sqlite3.h>

#include <charconv>
#include <limits>

namespace commands::reports {

using ledgrin::Err;
using ledgrin::Result;

namespace {

std::string decimal(int64_t v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

const char* kind_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "integer";
        case SQLITE_FLOAT: return "real";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "blob";
        default: return "null";
    }
}

ledgrin::Error wrong_kind(const db::Statement& stmt, int col, const char* expected) {
    return Err("invalid value in result column " + decimal(col) + ": expected " + expected + ", found " +
               kind_name(stmt.column_type(col)));
}

Result<std::string> text_column(const db::Statement& stmt, int col) {
    if (stmt.column_type(col) != SQLITE_TEXT) return wrong_kind(stmt, col, "text");
    return stmt.text(col);
}

Result<int32_t> int32_column(const db::Statement& stmt, int col) {
    LEDGRIN_TRY(int64_t v, integer_column(stmt, col));
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return Err("invalid value in result column " + decimal(col) + ": " + decimal(v) +
                   " does not fit a 32-bit integer");
    return static_cast<int32_t>(v);
}

// Prepares the statement, lets bind() set its parameters and maps every row;
// the whole list is built before anything is answered.
template <class T, class Bind, class Map>
Result<std::vector<T>> collect(database::DatabaseState& state, const std::string& sql, Bind bind, Map map) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<T>> {
        LEDGRIN_TRY(auto stmt, conn.prepare(sql));
        bind(stmt);
        std::vector<T> out;
        for (;;) {
            LEDGRIN_TRY(bool row, stmt.step());
            if (!row) return out;
            LEDGRIN_TRY(T value, map(stmt));
            out.push_back(std::move(value));
        }
    });
}

Result<std::vector<int32_t>> period_numbers(database::DatabaseState& state, const std::string& sql, int32_t year) {
    return collect<int32_t>(
        state, sql, [&](db::Statement& s) { s.bind(1, decimal(year)); },
        [](const db::Statement& s) { return int32_column(s, 0); });
}

// The optional narrowing of a year to a quarter (months 3q-2..3q, bound as
// integers ?2 and ?3) or to one month (its two-digit text, bound as ?2).
struct Period {
    enum class Kind { Year, Quarter, Month } kind = Kind::Year;
    int64_t first_month = 0;
    int64_t last_month = 0;
    std::string month_text;

    static Period of(const std::optional<int32_t>& quarter, const std::optional<int32_t>& month) {
        Period p;
        if (quarter) {
            p.kind = Kind::Quarter;
            p.first_month = 3 * int64_t{*quarter} - 2;
            p.last_month = 3 * int64_t{*quarter};
        } else if (month) {
            p.kind = Kind::Month;
            p.month_text = decimal(*month);
            if (*month >= 0 && *month < 10) p.month_text.insert(0, 1, '0');
        }
        return p;
    }

    std::string condition(const char* column) const {
        const std::string c(column);
        switch (kind) {
            case Kind::Quarter: return " AND CAST(strftime('%m', " + c + ") AS INTEGER) BETWEEN ?2 AND ?3";
            case Kind::Month: return " AND strftime('%m', " + c + ") = ?2";
            case Kind::Year: break;
        }
        return "";
    }

    void bind(db::Statement& stmt) const {
        if (kind == Kind::Quarter) stmt.bind(2, first_month).bind(3, last_month);
        if (kind == Kind::Month) stmt.bind(2, month_text);
    }
};

constexpr const char* kYearsSql = R"(
SELECT year FROM (
    SELECT CAST(strftime('%Y', invoice_date) AS INTEGER) AS year FROM invoices WHERE status != 'draft'
    UNION
    SELECT CAST(strftime('%Y', paid_at) AS INTEGER) FROM invoices WHERE status = 'paid' AND paid_at IS NOT NULL
    UNION
    SELECT CAST(strftime('%Y', date) AS INTEGER) FROM expenses
    UNION
    SELECT CAST(strftime('%Y', paid_at) AS INTEGER) FROM expenses WHERE paid_at IS NOT NULL
    UNION
    SELECT CAST(strftime('%Y', credit_note_date) AS INTEGER) FROM credit_notes WHERE status = 'sent'
)
WHERE year IS NOT NULL
ORDER BY year DESC)";

constexpr const char* kMonthsSql = R"(
SELECT DISTINCT CAST(strftime('%m', paid_at) AS INTEGER) AS month
FROM invoices
WHERE strftime('%Y', paid_at) = ?1 AND status = 'paid' AND paid_at IS NOT NULL
UNION
SELECT DISTINCT CAST(strftime('%m', paid_at) AS INTEGER) AS month
FROM expenses
WHERE strftime('%Y', paid_at) = ?1 AND paid_at IS NOT NULL
UNION
SELECT DISTINCT CAST(strftime('%m', cn.credit_note_date) AS INTEGER) AS month
FROM credit_notes cn
JOIN invoices i ON i.id = cn.original_invoice_id
WHERE strftime('%Y', cn.credit_note_date) = ?1 AND cn.status = 'sent' AND i.status = 'paid'
ORDER BY month)";

constexpr const char* kQuartersSql = R"(
SELECT DISTINCT (CAST(strftime('%m', paid_at) AS INTEGER) - 1) / 3 + 1 AS quarter
FROM invoices
WHERE strftime('%Y', paid_at) = ?1 AND status = 'paid' AND paid_at IS NOT NULL
UNION
SELECT DISTINCT (CAST(strftime('%m', paid_at) AS INTEGER) - 1) / 3 + 1 AS quarter
FROM expenses
WHERE strftime('%Y', paid_at) = ?1 AND paid_at IS NOT NULL
UNION
SELECT DISTINCT (CAST(strftime('%m', cn.credit_note_date) AS INTEGER) - 1) / 3 + 1 AS quarter
FROM credit_notes cn
JOIN invoices i ON i.id = cn.original_invoice_id
WHERE strftime('%Y', cn.credit_note_date) = ?1 AND cn.status = 'sent' AND i.status = 'paid'
ORDER BY quarter)";

constexpr const char* kMonthlyExpensesSql = R"(
SELECT strftime('%m', paid_at) AS month, SUM(amount) AS total
FROM expenses
WHERE strftime('%Y', paid_at) = ?1 AND paid_at IS NOT NULL
GROUP BY month
ORDER BY month)";

}  // namespace

Result<int64_t> integer_column(const db::Statement& stmt, int col) {
    if (stmt.column_type(col) != SQLITE_INTEGER) return wrong_kind(stmt, col, "integer");
    return stmt.int64(col);
}

Result<std::vector<int32_t>> get_available_years(database::DatabaseState& state) {
    return collect<int32_t>(
        state, kYearsSql, [](db::Statement&) {}, [](const db::Statement& s) { return int32_column(s, 0); });
}

Result<std::vector<int32_t>> get_available_months(database::DatabaseState& state, int32_t year) {
    return period_numbers(state, kMonthsSql, year);
}

Result<std::vector<int32_t>> get_available_quarters(database::DatabaseState& state, int32_t year) {
    return period_numbers(state, kQuartersSql, year);
}

Result<std::vector<MonthlyRevenue>> get_monthly_revenue(database::DatabaseState& state, int32_t year,
                                                        const std::optional<int32_t>& quarter,
                                                        const std::optional<int32_t>& month) {
    const Period period = Period::of(quarter, month);
    // Payments count in the month they were made; a sent credit note of a paid
    // invoice is deducted in the month of its own date.
    const std::string sql =
        "SELECT month, SUM(revenue) AS revenue FROM ("
        " SELECT strftime('%m', paid_at) AS month, SUM(subtotal) AS revenue FROM invoices"
        " WHERE strftime('%Y', paid_at) = ?1 AND status = 'paid' AND paid_at IS NOT NULL" +
        period.condition("paid_at") +
        " GROUP BY month"
        " UNION ALL"
        " SELECT strftime('%m', cn.credit_note_date) AS month, -SUM(cn.subtotal) AS revenue FROM credit_notes cn"
        " JOIN invoices i ON i.id = cn.original_invoice_id"
        " WHERE strftime('%Y', cn.credit_note_date) = ?1 AND cn.status = 'sent' AND i.status = 'paid'" +
        period.condition("cn.credit_note_date") +
        " GROUP BY month"
        ") GROUP BY month ORDER BY month";
    return collect<MonthlyRevenue>(
        state, sql,
        [&](db::Statement& s) {
            s.bind(1, decimal(year));
            period.bind(s);
        },
        [](const db::Statement& s) -> Result<MonthlyRevenue> {
            MonthlyRevenue r;
            LEDGRIN_TRY(r.month, text_column(s, 0));
            LEDGRIN_TRY(r.revenue, integer_column(s, 1));
            return r;
        });
}

Result<std::vector<MonthlyExpenses>> get_monthly_expenses(database::DatabaseState& state, int32_t year) {
    return collect<MonthlyExpenses>(
        state, kMonthlyExpensesSql, [&](db::Statement& s) { s.bind(1, decimal(year)); },
        [](const db::Statement& s) -> Result<MonthlyExpenses> {
            MonthlyExpenses r;
            LEDGRIN_TRY(r.month, text_column(s, 0));
            LEDGRIN_TRY(r.total, integer_column(s, 1));
            return r;
        });
}

Result<std::vector<ExpenseByCategory>> get_expenses_by_category(database::DatabaseState& state, int32_t year,
                                                                const std::optional<int32_t>& quarter,
                                                                const std::optional<int32_t>& month) {
    const Period period = Period::of(quarter, month);
    const std::string sql =
        "SELECT category, SUM(amount) AS total FROM expenses"
        " WHERE strftime('%Y', paid_at) = ?1 AND paid_at IS NOT NULL" +
        period.condition("paid_at") + " GROUP BY category ORDER BY total DESC, category";
    return collect<ExpenseByCategory>(
        state, sql,
        [&](db::Statement& s) {
            s.bind(1, decimal(year));
            period.bind(s);
        },
        [](const db::Statement& s) -> Result<ExpenseByCategory> {
            ExpenseByCategory r;
            LEDGRIN_TRY(r.category, text_column(s, 0));
            LEDGRIN_TRY(r.total, integer_column(s, 1));
            return r;
        });
}

}  // namespace commands::reports
