#include "commands/reports/reports.h"

#include <charconv>

#include "commands/reports/local_calendar.h"
#include "database/row_reader.h"

namespace commands::reports {

using ledgrin::Result;

namespace {

std::string decimal(int64_t v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Prepares the statement, lets bind() set its parameters and reads every row
// as a record whose fields the selected columns name; the whole list is built
// before anything is answered. A figure of another kind (NULL, a real from an
// overflowing sum) fails the list instead of being truncated into a wrong one.
template <class R, class Bind>
Result<std::vector<R>> collect(database::DatabaseState& state, const std::string& sql, Bind bind) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<R>> {
        LEDGRIN_TRY(auto stmt, conn.prepare(sql));
        bind(stmt);
        return db::read_rows<R>(stmt);
    });
}

// The one column `name` of every row, a year, month or quarter number.
Result<std::vector<int32_t>> numbers(database::DatabaseState& state, const std::string& sql, const char* name,
                                     const std::optional<int32_t>& year) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<int32_t>> {
        LEDGRIN_TRY(auto stmt, conn.prepare(sql));
        if (year) stmt.bind(1, decimal(*year));
        std::vector<int32_t> out;
        for (;;) {
            LEDGRIN_TRY(const bool row, stmt.step());
            if (!row) return out;
            LEDGRIN_TRY(const int32_t number, db::columns::int32(stmt, 0, name));
            out.push_back(number);
        }
    });
}

// A payment's year and month text on the local calendar; documents carry
// calendar dates of their own and are read as they are.
const std::string kPaidYear = local_strftime("%Y", "paid_at");
const std::string kPaidMonth = local_strftime("%m", "paid_at");
const std::string kCreditNoteMonth = "strftime('%m', cn.credit_note_date)";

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

    // `month` is the SQL of a row's two-digit month text.
    std::string condition(const std::string& month) const {
        switch (kind) {
            case Kind::Quarter: return " AND CAST(" + month + " AS INTEGER) BETWEEN ?2 AND ?3";
            case Kind::Month: return " AND " + month + " = ?2";
            case Kind::Year: break;
        }
        return "";
    }

    void bind(db::Statement& stmt) const {
        if (kind == Kind::Quarter) stmt.bind(2, first_month).bind(3, last_month);
        if (kind == Kind::Month) stmt.bind(2, month_text);
    }
};

const std::string kYearsSql = R"(
SELECT year FROM (
    SELECT CAST(strftime('%Y', invoice_date) AS INTEGER) AS year FROM invoices WHERE status != 'draft'
    UNION
    SELECT CAST()" + kPaidYear + R"( AS INTEGER) FROM invoices WHERE status = 'paid' AND paid_at IS NOT NULL
    UNION
    SELECT CAST(strftime('%Y', date) AS INTEGER) FROM expenses
    UNION
    SELECT CAST()" + kPaidYear + R"( AS INTEGER) FROM expenses WHERE paid_at IS NOT NULL
    UNION
    SELECT CAST(strftime('%Y', credit_note_date) AS INTEGER) FROM credit_notes WHERE status = 'sent'
)
WHERE year IS NOT NULL
ORDER BY year DESC)";

// The distinct months or quarters of year ?1 that hold figures, as the
// column `name`; `number` turns a month text into the period's number.
std::string periods_sql(const char* name, std::string (*number)(const std::string& month)) {
    const std::string as = " AS " + std::string(name);
    return "SELECT DISTINCT " + number(kPaidMonth) + as + " FROM invoices WHERE " + kPaidYear +
           " = ?1 AND status = 'paid' AND paid_at IS NOT NULL"
           " UNION SELECT DISTINCT " + number(kPaidMonth) + as + " FROM expenses WHERE " + kPaidYear +
           " = ?1 AND paid_at IS NOT NULL"
           " UNION SELECT DISTINCT " + number(kCreditNoteMonth) + as +
           " FROM credit_notes cn JOIN invoices i ON i.id = cn.original_invoice_id"
           " WHERE strftime('%Y', cn.credit_note_date) = ?1 AND cn.status = 'sent' AND i.status = 'paid'"
           " ORDER BY " + name;
}

std::string month_number(const std::string& month) { return "CAST(" + month + " AS INTEGER)"; }
std::string quarter_number(const std::string& month) { return "(CAST(" + month + " AS INTEGER) - 1) / 3 + 1"; }

const std::string kMonthsSql = periods_sql("month", month_number);
const std::string kQuartersSql = periods_sql("quarter", quarter_number);

const std::string kMonthlyExpensesSql = "SELECT " + kPaidMonth + " AS month, SUM(amount) AS total FROM expenses"
                                        " WHERE " + kPaidYear + " = ?1 AND paid_at IS NOT NULL"
                                        " GROUP BY month ORDER BY month";

}  // namespace

Result<std::vector<int32_t>> get_available_years(database::DatabaseState& state) {
    return numbers(state, kYearsSql, "year", std::nullopt);
}

Result<std::vector<int32_t>> get_available_months(database::DatabaseState& state, int32_t year) {
    return numbers(state, kMonthsSql, "month", year);
}

Result<std::vector<int32_t>> get_available_quarters(database::DatabaseState& state, int32_t year) {
    return numbers(state, kQuartersSql, "quarter", year);
}

Result<std::vector<MonthlyRevenue>> get_monthly_revenue(database::DatabaseState& state, int32_t year,
                                                        const std::optional<int32_t>& quarter,
                                                        const std::optional<int32_t>& month) {
    const Period period = Period::of(quarter, month);
    // Payments count in the month they were made; a sent credit note of a paid
    // invoice is deducted in the month of its own date.
    const std::string sql =
        "SELECT month, SUM(revenue) AS revenue FROM ("
        " SELECT " + kPaidMonth + " AS month, SUM(subtotal) AS revenue FROM invoices"
        " WHERE " + kPaidYear + " = ?1 AND status = 'paid' AND paid_at IS NOT NULL" +
        period.condition(kPaidMonth) +
        " GROUP BY month"
        " UNION ALL"
        " SELECT " + kCreditNoteMonth + " AS month, -SUM(cn.subtotal) AS revenue FROM credit_notes cn"
        " JOIN invoices i ON i.id = cn.original_invoice_id"
        " WHERE strftime('%Y', cn.credit_note_date) = ?1 AND cn.status = 'sent' AND i.status = 'paid'" +
        period.condition(kCreditNoteMonth) +
        " GROUP BY month"
        ") GROUP BY month ORDER BY month";
    return collect<MonthlyRevenue>(state, sql, [&](db::Statement& s) {
        s.bind(1, decimal(year));
        period.bind(s);
    });
}

Result<std::vector<MonthlyExpenses>> get_monthly_expenses(database::DatabaseState& state, int32_t year) {
    return collect<MonthlyExpenses>(state, kMonthlyExpensesSql, [&](db::Statement& s) { s.bind(1, decimal(year)); });
}

Result<std::vector<ExpenseByCategory>> get_expenses_by_category(database::DatabaseState& state, int32_t year,
                                                                const std::optional<int32_t>& quarter,
                                                                const std::optional<int32_t>& month) {
    const Period period = Period::of(quarter, month);
    const std::string sql =
        "SELECT category, SUM(amount) AS total FROM expenses"
        " WHERE " + kPaidYear + " = ?1 AND paid_at IS NOT NULL" +
        period.condition(kPaidMonth) + " GROUP BY category ORDER BY total DESC, category";
    return collect<ExpenseByCategory>(state, sql, [&](db::Statement& s) {
        s.bind(1, decimal(year));
        period.bind(s);
    });
}

}  // namespace commands::reports
