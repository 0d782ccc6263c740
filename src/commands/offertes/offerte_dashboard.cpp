/*
 * Counts and sums the open quotes in a single aggregate query, with today's local date bound to
 * ?1.
 */
#include "commands/offertes/offerte_dashboard.h"

#include "database/row_reader.h"
#include "util/clock.h"

namespace commands::offertes {

using ledgrin::Result;

Result<OfferteDashboardStats> get_offerte_dashboard_stats(database::DatabaseState& state) {
    const std::string today = util::local_date_today();
    return state.with_db([&](db::Connection& conn) -> Result<OfferteDashboardStats> {
        // An aggregate without GROUP BY answers one row even when no quote matches; SUM is then
        // NULL, which COALESCE turns into 0.
        return db::read_single<OfferteDashboardStats>(
            conn, db::Optionals::AsStored,
            "SELECT COUNT(*) AS open_offertes_count, COALESCE(SUM(total), 0) AS open_offertes_value FROM offertes"
            " WHERE status = 'verstuurd' AND valid_until >= ?1 AND archived_at IS NULL",
            today);
    });
}

}  // namespace commands::offertes
