// The dashboard's headline figures for one company.
//
// "This month" and "this year" are those of the local calendar, the user's
// own; payments are placed by their stored UTC time (`paid_at`), as in the
// reports.
#pragma once

#include <cstdint>
#include <string>

#include "database/database.h"
#include "types/json.h"
#include "util/result.h"

namespace commands::reports {

// Cents.
struct DashboardStats {
    // Sent and overdue invoices, VAT included, less their sent credit notes
    // (never below zero per invoice).
    int64_t outstanding_invoices = 0;
    // Without VAT, sent credit notes of paid invoices deducted; can be negative.
    int64_t revenue_this_month = 0;
    int64_t revenue_this_year = 0;
    int64_t expenses_this_month = 0;
    int64_t profit_this_month = 0;
};

// `get_dashboard_stats`: a company id that matches nothing gives zeros.
ledgrin::Result<DashboardStats> get_dashboard_stats(database::DatabaseState& state, const std::string& company_id);

}  // namespace commands::reports

template <>
struct types::RecordInfo<commands::reports::DashboardStats> {
    using R = commands::reports::DashboardStats;
    static constexpr const char* name = "DashboardStats";
    static constexpr bool write_only = true;
    static constexpr auto fields = std::make_tuple(
        field("outstanding_invoices", &R::outstanding_invoices), field("revenue_this_month", &R::revenue_this_month),
        field("revenue_this_year", &R::revenue_this_year), field("expenses_this_month", &R::expenses_this_month),
        field("profit_this_month", &R::profit_this_month));
};
