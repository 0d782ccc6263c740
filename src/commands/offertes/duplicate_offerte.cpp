/*
 * Makes a new concept quote out of a stored one: it reads the fields worth keeping, sets the
 * identity, dates and status afresh, and stores the result with the source's lines. The number
 * comes from next_offerte_number within the same transaction as the inserts, so a failure takes
 * the counter's step back too.
 */
#include "commands/offertes/duplicate_offerte.h"

#include "commands/offertes/create_offerte_with_lines.h"
#include "commands/offertes/offerte_lines.h"
#include "commands/offertes/offertes.h"
#include "commands/offertes/status.h"
#include "database/row_reader.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::offertes {

using ledgrin::Err;
using ledgrin::Result;

namespace {

// Counted from the day of copying, whatever validity the source had: a copy made on 2026-03-10 is
// valid until 2026-04-09.
constexpr int64_t kValidityDays = 30;
constexpr const char* kDateOutOfRange = "De geldigheidsdatum valt buiten het bereik van de kalender.";

// The fields that the copy takes over from its source.
Result<types::Offerte> read_source(db::Connection& conn, const std::string& offerte_id) {
    auto stmt = db::single_row(conn, "SELECT company_id, business_id, contact_id, subject, intro_text, outro_text, "
                                     "notes, subtotal, vat_total, total FROM offertes WHERE id = ?", offerte_id);
    if (!stmt.ok()) return Err(offertes::kOfferteNotFound);
    // The source's invoice link and archive stamp are not selected, so the copy of a converted or
    // archived quote starts out unlinked and in the working list.
    types::Offerte o;
    LEDGRIN_TRY(o.company_id, db::columns::text(*stmt, 0, "company_id"));
    LEDGRIN_TRY(o.business_id, db::columns::text(*stmt, 1, "business_id"));
    LEDGRIN_TRY(o.contact_id, db::columns::opt_text(*stmt, 2, "contact_id"));
    LEDGRIN_TRY(o.subject, db::columns::opt_text(*stmt, 3, "subject"));
    LEDGRIN_TRY(o.intro_text, db::columns::opt_text(*stmt, 4, "intro_text"));
    LEDGRIN_TRY(o.outro_text, db::columns::opt_text(*stmt, 5, "outro_text"));
    LEDGRIN_TRY(o.notes, db::columns::opt_text(*stmt, 6, "notes"));
    LEDGRIN_TRY(o.subtotal, db::columns::int64(*stmt, 7, "subtotal"));
    LEDGRIN_TRY(o.vat_total, db::columns::int64(*stmt, 8, "vat_total"));
    LEDGRIN_TRY(o.total, db::columns::int64(*stmt, 9, "total"));
    return o;
}

}  // namespace

Result<types::Offerte> duplicate_offerte(database::DatabaseState& state, const std::string& offerte_id) {
    return state.with_db([&](db::Connection& conn) -> Result<types::Offerte> {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_TRY(types::Offerte copy, read_source(conn, offerte_id));
        const util::Moment now = util::moment_now();
        copy.id = util::new_uuid_v4();
        // Needs the source to be read first, because the counter belongs to its company.
        LEDGRIN_TRY(copy.offerte_number,
                    offertes::next_offerte_number(conn, copy.company_id, now.year));
        copy.offerte_date = now.date;
        LEDGRIN_TRY(copy.valid_until, util::add_days(now.date, kValidityDays, kDateOutOfRange));
        copy.status = OfferteStatus::kConcept;
        // The record is returned without being read back, so the effective status has to be set
        // here along with the stored one.
        copy.effective_status = OfferteStatus::kConcept;
        copy.created_at = now.timestamp;
        copy.updated_at = now.timestamp;
        LEDGRIN_CHECK(offertes::insert_offerte(conn, copy));
        // Read by the source's id and inserted under the copy's; the source itself is never
        // written to.
        LEDGRIN_TRY(auto lines, offertes::lines_of(conn, offerte_id));
        LEDGRIN_CHECK(offertes::insert_offerte_lines(conn, copy.id, lines));
        LEDGRIN_CHECK(tx.commit());
        return copy;
    });
}

}  // namespace commands::offertes
