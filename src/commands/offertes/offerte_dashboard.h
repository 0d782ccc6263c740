// The open-quote figures: quotes that are out with the customer and still
// valid. No screen shows them yet; the command answers any caller.
#pragma once

#include <cstdint>

#include "database/database.h"
#include "types/json.h"
#include "util/result.h"

namespace commands::offertes {

struct OfferteDashboardStats {
    int64_t open_offertes_count = 0;
    int64_t open_offertes_value = 0;  // cents, VAT included
};

// `get_offerte_dashboard_stats`: sent, unarchived quotes valid until today or
// later, today being the local calendar date (the day on which the quote list
// stops calling a quote open). Every quote of the database counts.
ledgrin::Result<OfferteDashboardStats> get_offerte_dashboard_stats(database::DatabaseState& state);

}  // namespace commands::offertes

template <>
struct types::RecordInfo<commands::offertes::OfferteDashboardStats> {
    using R = commands::offertes::OfferteDashboardStats;
    static constexpr const char* name = "OfferteDashboardStats";
    static constexpr bool write_only = true;
    static constexpr auto fields = std::make_tuple(field("open_offertes_count", &R::open_offertes_count),
                                                   field("open_offertes_value", &R::open_offertes_value));
};
