/*
 * Moves one offerte to a new status in a single transaction: it works out the status that holds
 * now, tests the step against a fixed list, then writes the status and an event about it before
 * the commit. All of it runs inside with_db, so the database lock is held from the read to the
 * commit.
 */
#include "commands/update_offerte_status.h"

#include "commands/offertes.h"

namespace commands::update_offerte_status {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Status;

namespace {

// Matches exact strings; a pair not listed is refused, a status to itself included. From
// "verlopen", "afgewezen" passes and "geaccepteerd" doesn't.
bool allowed(const std::string& current, const std::string& next) {
    if (current == "concept") return next == "verstuurd";
    if (current == "verstuurd") return next == "geaccepteerd" || next == "afgewezen";
    if (current == "verlopen") return next == "afgewezen";
    return false;
}

}  // namespace

Status update_offerte_status(database::DatabaseState& state, const std::string& offerte_id,
                             const std::string& new_status) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        // Taken once, so the expiry test, updated_at and the event share one moment.
        const offertes::Moment now = offertes::moment_now();
        std::string current;
        {
            auto stmt = conn.prepare("SELECT status, valid_until FROM offertes WHERE id = ?");
            if (!stmt.ok()) return Err(offertes::kOfferteNotFound);
            stmt->bind(1, offerte_id);
            auto row = stmt->step();
            if (!row.ok() || !*row) return Err(offertes::kOfferteNotFound);
            // The check and the event use this effective status, which can differ from the stored
            // column.
            current = offertes::effective_status(stmt->text(0), stmt->text(1), now.date);
        }
        if (!allowed(current, new_status))
            return Err("Statusovergang van '" + current + "' naar '" + new_status + "' is niet toegestaan.");
        LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE offertes SET status = ?1, updated_at = ?2 WHERE id = ?3"));
        LEDGRIN_CHECK(stmt.bind_all(new_status, now.timestamp, offerte_id).run());
        LEDGRIN_CHECK(offertes::record_event(conn, offerte_id, "status_changed", current, new_status, now.timestamp));
        LEDGRIN_CHECK(tx.commit());
        return Ok();
    });
}

}  // namespace commands::update_offerte_status
