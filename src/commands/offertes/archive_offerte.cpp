/*
 * Archives and restores quotes through one routine, toggle, which the two public functions feed
 * with their own SQL, event type and refusal. The WHERE clause of the update tests the current
 * state, so no read comes before it, and the change is committed together with its history event.
 */
#include "commands/offertes/archive_offerte.h"

#include "commands/offertes/offertes.h"
#include "util/clock.h"

namespace commands::offertes {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Status;

namespace {

// Runs the guarded update; when it changed no row the quote is missing or
// already in the wanted state, and `refusal` is the answer.
Status toggle(database::DatabaseState& state, const std::string& offerte_id, const char* update_sql,
              const char* event_type, const char* refusal) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        const std::string now = util::rfc3339_utc_now();
        LEDGRIN_TRY(auto stmt, conn.prepare(update_sql));
        LEDGRIN_CHECK(stmt.bind_all(now, offerte_id).run());
        // Asked before record_event runs, because the count belongs to the latest statement that
        // changed rows.
        if (conn.changes() == 0) return Err(refusal);
        LEDGRIN_CHECK(offertes::record_event(conn, offerte_id, event_type, std::nullopt, std::nullopt, now));
        LEDGRIN_CHECK(tx.commit());
        return Ok();
    });
}

}  // namespace

// ?1 stands twice in this SQL, so one bound time fills both columns. Each statement given to
// toggle must use ?1 for the time and ?2 for the id.
Status archive_offerte(database::DatabaseState& state, const std::string& offerte_id) {
    return toggle(state, offerte_id,
                  "UPDATE offertes SET archived_at = ?1, updated_at = ?1 WHERE id = ?2 AND archived_at IS NULL",
                  "offerte_archived", kNotFoundOrArchived);
}

Status unarchive_offerte(database::DatabaseState& state, const std::string& offerte_id) {
    return toggle(state, offerte_id,
                  "UPDATE offertes SET archived_at = NULL, updated_at = ?1 WHERE id = ?2 AND archived_at IS NOT NULL",
                  "offerte_unarchived", kNotFoundOrNotArchived);
}

}  // namespace commands::offertes
