/*
 * Deletes a quote for good, provided its status allows it, with the check and the three deletes in
 * one transaction.
 */
#include "commands/offertes/delete_offerte.h"

#include "commands/offertes/offertes.h"
#include "commands/offertes/status.h"
#include "util/clock.h"

namespace commands::offertes {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Status;

Status delete_offerte(database::DatabaseState& state, const std::string& offerte_id) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        // The effective status for today's local date decides, so a quote can become deletable
        // just because its validity has run out.
        LEDGRIN_TRY(const std::string current,
                    offertes::read_effective_status(conn, offerte_id, util::local_date_today()));
        if (current != OfferteStatus::kConcept && current != OfferteStatus::kAfgewezen &&
            current != OfferteStatus::kVerlopen)
            return Err(kNotDeletable);
        // Lines and events go first and the quote last, so at no point does a row refer to a quote
        // that is gone.
        for (const char* sql : {"DELETE FROM offerte_lines WHERE offerte_id = ?",
                                "DELETE FROM offerte_events WHERE offerte_id = ?", "DELETE FROM offertes WHERE id = ?"}) {
            LEDGRIN_TRY(auto stmt, conn.prepare(sql));
            LEDGRIN_CHECK(stmt.bind(1, offerte_id).run());
        }
        LEDGRIN_CHECK(tx.commit());
        return Ok();
    });
}

}  // namespace commands::offertes
