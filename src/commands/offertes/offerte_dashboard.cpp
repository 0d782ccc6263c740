#include "commands/offertes/offerte_dashboard.h"

#include "commands/reports/reports.h"
#include "database/row_reader.h"
#include "util/clock.h"

namespace commands::offertes {

using ledgrin::Err;
using ledgrin::Result;

Result<OfferteDashboardStats> get_offerte_dashboard_stats(database::DatabaseState& state) {
    const std::string today = util::local_date_today();
    return state.with_db([&](db::Connection& conn) -> Result<OfferteDashboardStats> {
        LEDGRIN_TRY(auto stmt, conn.prepare("SELECT COUNT(*), COALESCE(SUM(total), 0) FROM offertes"
                                            " WHERE status = 'verstuurd' AND valid_until >= ?1"
                                            " AND archived_at IS NULL"));
        stmt.bind(1, today);
        LEDGRIN_TRY(bool row, stmt.step());
        if (!row) return Err(db::kNoRows);
        OfferteDashboardStats s;
        LEDGRIN_TRY(s.open_offertes_count, reports::integer_column(stmt, 0));
        LEDGRIN_TRY(s.open_offertes_value, reports::integer_column(stmt, 1));
        return s;
    });
}

}  // namespace commands::offertes
