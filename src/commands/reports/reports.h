// The report figures: which periods hold data, revenue and paid expenses per
// month of a year, and paid expenses per category.
//
// The figures are cash-based: an invoice counts when it was paid (`paid_at`),
// an expense when it was paid, both in the local month and year of that
// moment, and a sent credit note of a paid invoice on its own date. There is
// no company filter: the database holds the user's one company. Every period
// value is a bound parameter, the year as its text form, because SQLite's
// strftime('%Y', ...) yields text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/database.h"
#include "types/json.h"
#include "util/result.h"

namespace commands::reports {

struct MonthlyRevenue {
    std::string month;  // "01".."12"
    int64_t revenue = 0;  // cents without VAT; negative when credit notes outweigh payments
};

struct MonthlyExpenses {
    std::string month;
    int64_t total = 0;
};

struct ExpenseByCategory {
    std::string category;  // as stored with the expenses
    int64_t total = 0;
};

// `get_available_years`: newest first. Years of the invoice date of every
// invoice that is not a draft, of every expense date, of every sent credit
// note, and of the payments of paid invoices and expenses (the figures follow
// the payment date, so a year that holds only payments must be selectable).
// A date SQLite can't read is left out.
ledgrin::Result<std::vector<int32_t>> get_available_years(database::DatabaseState& state);
// `get_available_months` / `get_available_quarters`: ascending; exactly the
// months (quarters) of the year in which the figures can be non-empty.
ledgrin::Result<std::vector<int32_t>> get_available_months(database::DatabaseState& state, int32_t year);
ledgrin::Result<std::vector<int32_t>> get_available_quarters(database::DatabaseState& state, int32_t year);

// `get_monthly_revenue`: optionally narrowed to a quarter (which wins when
// both are given) or a month; out-of-range periods match nothing.
ledgrin::Result<std::vector<MonthlyRevenue>> get_monthly_revenue(database::DatabaseState& state, int32_t year,
                                                                 const std::optional<int32_t>& quarter,
                                                                 const std::optional<int32_t>& month);
ledgrin::Result<std::vector<MonthlyExpenses>> get_monthly_expenses(database::DatabaseState& state, int32_t year);
// `get_expenses_by_category`: largest total first, ties by category text.
ledgrin::Result<std::vector<ExpenseByCategory>> get_expenses_by_category(database::DatabaseState& state, int32_t year,
                                                                         const std::optional<int32_t>& quarter,
                                                                         const std::optional<int32_t>& month);

}  // namespace commands::reports

template <>
struct types::RecordInfo<commands::reports::MonthlyRevenue> {
    using R = commands::reports::MonthlyRevenue;
    static constexpr const char* name = "MonthlyRevenue";
    static constexpr bool write_only = true;
    static constexpr auto fields = std::make_tuple(field("month", &R::month), field("revenue", &R::revenue));
};

template <>
struct types::RecordInfo<commands::reports::MonthlyExpenses> {
    using R = commands::reports::MonthlyExpenses;
    static constexpr const char* name = "MonthlyExpenses";
    static constexpr bool write_only = true;
    static constexpr auto fields = std::make_tuple(field("month", &R::month), field("total", &R::total));
};

template <>
struct types::RecordInfo<commands::reports::ExpenseByCategory> {
    using R = commands::reports::ExpenseByCategory;
    static constexpr const char* name = "ExpenseByCategory";
    static constexpr bool write_only = true;
    static constexpr auto fields = std::make_tuple(field("category", &R::category), field("total", &R::total));
};
