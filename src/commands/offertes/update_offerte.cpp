/*
 * Replaces the header fields and lines of a concept quote in one transaction. The checks run
 * before the first write: the line list, the effective status, both dates and the amounts. Then
 * the header is updated, the old lines are deleted and the new ones inserted. A return before the
 * commit leaves the stored quote as it was.
 */
#include "commands/offertes/update_offerte.h"

#include "commands/document_checks.h"
#include "commands/offertes/offerte_lines.h"
#include "commands/offertes/offertes.h"
#include "commands/offertes/status.h"
#include "database/row_writer.h"
#include "util/clock.h"

namespace commands::offertes {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Status;

Status update_offerte(database::DatabaseState& state, const UpdateOfferteRequest& request) {
    return state.with_db([&](db::Connection& conn) -> Status {
        if (request.lines.empty()) return Err(offertes::kLinesRequired);
        const types::Offerte& o = request.offerte;
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        // Only a stored concept reads as 'concept'; an expired concept stays editable.
        LEDGRIN_TRY(const std::string current, offertes::read_effective_status(conn, o.id, util::local_date_today()));
        if (current != OfferteStatus::kConcept) return Err(kOnlyConceptEditable);
        LEDGRIN_CHECK(require_real_date(o.offerte_date, "Offertedatum"));
        LEDGRIN_CHECK(require_real_date(o.valid_until, "Geldig tot"));
        // Totals come from the lines alone; the subtotal, VAT total and total in the sent header
        // are ignored.
        LEDGRIN_TRY(auto amounts, offertes::compute_amounts(request.lines));
        LEDGRIN_TRY(auto stmt, conn.prepare(
            "UPDATE offertes SET business_id = ?, contact_id = ?, offerte_date = ?, valid_until = ?, subject = ?, "
            "intro_text = ?, outro_text = ?, subtotal = ?, vat_total = ?, total = ?, notes = ?, updated_at = ? "
            "WHERE id = ?"));
        stmt.bind_all(o.business_id, o.contact_id, o.offerte_date, o.valid_until, o.subject, o.intro_text,
                      o.outro_text, amounts.subtotal, amounts.vat_total, amounts.total, o.notes,
                      util::rfc3339_utc_now(), o.id);
        // No check for a missing row is needed here: read_effective_status has already found the
        // id inside this transaction.
        LEDGRIN_CHECK(stmt.run());
        // The old lines must go first, as a delete by quote id after the insert would take the new
        // ones too.
        LEDGRIN_CHECK(db::delete_lines<types::OfferteLine>(conn, "offerte_lines", o.id));
        LEDGRIN_CHECK(offertes::insert_offerte_lines(conn, o.id, amounts.lines));
        LEDGRIN_CHECK(tx.commit());
        return Ok();
    });
}

}  // namespace commands::offertes
