/*
 * Moves a quote from one status to the next when the transition is allowed, and logs the change.
 * The current status is read, judged, overwritten and recorded within one transaction.
 */
#include "commands/offertes/update_offerte_status.h"

#include "commands/offertes/offertes.h"
#include "commands/offertes/status.h"
#include "util/clock.h"

namespace commands::offertes {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Status;

namespace {

// Geaccepteerd and afgewezen reach the last return, so nothing follows them; asking for the status
// a quote already has is refused as well.
bool allowed(const std::string& current, const std::string& next) {
    if (current == OfferteStatus::kConcept) return next == OfferteStatus::kVerstuurd;
    if (current == OfferteStatus::kVerstuurd)
        return next == OfferteStatus::kGeaccepteerd || next == OfferteStatus::kAfgewezen;
    if (current == OfferteStatus::kVerlopen) return next == OfferteStatus::kAfgewezen;
    return false;
}

}  // namespace

Status update_offerte_status(database::DatabaseState& state, const std::string& offerte_id,
                             const std::string& new_status) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        // One reading supplies both the date and the timestamp, so the status is judged at the
        // same moment that the writes are stamped with.
        const util::Moment now = util::moment_now();
        LEDGRIN_TRY(const std::string current, offertes::read_effective_status(conn, offerte_id, now.date));
        if (!allowed(current, new_status))
            return Err("Statusovergang van '" + current + "' naar '" + new_status + "' is niet toegestaan.");
        LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE offertes SET status = ?1, updated_at = ?2 WHERE id = ?3"));
        LEDGRIN_CHECK(stmt.bind_all(new_status, now.timestamp, offerte_id).run());
        // The old value is the effective status: rejecting an expired quote logs verlopen to
        // afgewezen, although the row held verstuurd.
        LEDGRIN_CHECK(offertes::record_event(conn, offerte_id, "status_changed", current, new_status, now.timestamp));
        LEDGRIN_CHECK(tx.commit());
        return Ok();
    });
}

}  // namespace commands::offertes
