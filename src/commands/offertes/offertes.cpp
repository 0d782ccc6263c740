/*
 * Derives the effective status of a quote on a given day, and reads and writes quote rows and
 * their history. read_effective_status works the status out in C++ for commands that must decide
 * on it, while get_offertes and get_offerte bind today's date as ?1 in their SELECT. The writers
 * take an open connection, so that the caller's transaction covers them.
 */
#include "commands/offertes/offertes.h"

#include <sqlite3.h>

#include "commands/offertes/status.h"
#include "database/row_reader.h"
#include "database/row_writer.h"
#include "util/clock.h"

namespace commands::offertes {

using ledgrin::Err;
using ledgrin::Result;
using ledgrin::Status;

std::string effective_status(std::string_view status, std::string_view valid_until, std::string_view today) {
    // The last valid day itself still counts: '2024-03-31' is not below '2024-03-31', but on
    // '2024-04-01' a sent quote reads 'verlopen'. Text order equals date order here because the
    // year comes first and the width is fixed.
    if (status == OfferteStatus::kVerstuurd && valid_until < today) return OfferteStatus::kVerlopen;
    return std::string(status);
}

Result<std::string> read_effective_status(db::Connection& conn, const std::string& offerte_id,
                                          std::string_view today) {
    auto stmt = db::single_row(conn, "SELECT status, valid_until FROM offertes WHERE id = ?", offerte_id);
    if (!stmt.ok()) return Err(kOfferteNotFound);
    return effective_status(stmt->text(0), stmt->text(1), today);
}

Status insert_offerte(db::Connection& conn, const types::Offerte& offerte) {
    return db::insert_row(conn, "offertes", offerte);
}

Status record_event(db::Connection& conn, const std::string& offerte_id, const char* event_type,
                    const types::OptText& old_value, const types::OptText& new_value, const std::string& event_at) {
    LEDGRIN_TRY(auto stmt, conn.prepare("INSERT INTO offerte_events (offerte_id, event_type, old_value, new_value, "
                                        "event_at) VALUES (?, ?, ?, ?, ?)"));
    return stmt.bind_all(offerte_id, event_type, old_value, new_value, event_at).run();
}

Result<std::vector<types::Offerte>> get_offertes(database::DatabaseState& state) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<types::Offerte>> {
        LEDGRIN_TRY(auto stmt, conn.prepare("SELECT " + db::column_list<types::Offerte>() +
                                            " FROM offertes ORDER BY offerte_date DESC"));
        // The ?1 sits inside the generated column list, not in the text above; left unbound it
        // would be NULL.
        stmt.bind(1, util::local_date_today());
        return db::read_rows<types::Offerte>(stmt);
    });
}

Result<types::Offerte> get_offerte(database::DatabaseState& state, const std::string& offerte_id) {
    return state.with_db([&](db::Connection& conn) -> Result<types::Offerte> {
        // The id is ?2 because ?1 is taken by the column list; the values are passed in that
        // order.
        return db::read_single<types::Offerte>(conn, db::Optionals::AsStored,
                                               "SELECT " + db::column_list<types::Offerte>() +
                                                   " FROM offertes WHERE id = ?2",
                                               util::local_date_today(), offerte_id);
    });
}

}  // namespace commands::offertes
