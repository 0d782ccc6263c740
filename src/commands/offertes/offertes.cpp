#include "commands/offertes/offertes.h"

#include <sqlite3.h>

#include "commands/offertes/status.h"
#include "database/row_reader.h"
#include "util/clock.h"

namespace commands::offertes {

using ledgrin::Err;
using ledgrin::Result;
using ledgrin::Status;

std::string effective_status(std::string_view status, std::string_view valid_until, std::string_view today) {
    if (status == OfferteStatus::kVerstuurd && valid_until < today) return OfferteStatus::kVerlopen;
    return std::string(status);
}

Result<std::string> read_effective_status(db::Connection& conn, const std::string& offerte_id,
                                          std::string_view today) {
    auto stmt = conn.prepare("SELECT status, valid_until FROM offertes WHERE id = ?");
    if (!stmt.ok()) return Err(kOfferteNotFound);
    stmt->bind(1, offerte_id);
    auto row = stmt->step();
    if (!row.ok() || !*row) return Err(kOfferteNotFound);
    return effective_status(stmt->text(0), stmt->text(1), today);
}

Result<types::Offerte> row_to_offerte(const db::Statement& s) { return db::read_row<types::Offerte>(s); }

Status record_event(db::Connection& conn, const std::string& offerte_id, const char* event_type,
                    const types::OptText& old_value, const types::OptText& new_value, const std::string& event_at) {
    LEDGRIN_TRY(auto stmt, conn.prepare("INSERT INTO offerte_events (offerte_id, event_type, old_value, new_value, "
                                        "event_at) VALUES (?, ?, ?, ?, ?)"));
    return stmt.bind_all(offerte_id, event_type, old_value, new_value, event_at).run();
}

Result<std::vector<types::Offerte>> get_offertes(database::DatabaseState& state) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<types::Offerte>> {
        LEDGRIN_TRY(auto stmt, conn.prepare(std::string("SELECT ") + kOfferteColumns +
                                            " FROM offertes ORDER BY offerte_date DESC"));
        stmt.bind(1, util::local_date_today());
        std::vector<types::Offerte> out;
        for (;;) {
            LEDGRIN_TRY(bool row, stmt.step());
            if (!row) break;
            LEDGRIN_TRY(auto offerte, row_to_offerte(stmt));
            out.push_back(std::move(offerte));
        }
        return out;
    });
}

Result<types::Offerte> get_offerte(database::DatabaseState& state, const std::string& offerte_id) {
    return state.with_db([&](db::Connection& conn) -> Result<types::Offerte> {
        LEDGRIN_TRY(auto stmt,
                    conn.prepare(std::string("SELECT ") + kOfferteColumns + " FROM offertes WHERE id = ?2"));
        stmt.bind_all(util::local_date_today(), offerte_id);
        LEDGRIN_TRY(bool row, stmt.step());
        if (!row) return Err(db::kNoRows);
        return row_to_offerte(stmt);
    });
}

}  // namespace commands::offertes
