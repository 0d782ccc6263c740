/*
 * Stores a new quote with its lines under a number from a counter kept per company and year. The
 * request is checked and its amounts computed before the transaction opens; the number is drawn
 * inside it, just ahead of the inserts. duplicate_offerte draws its numbers from the same
 * function, so both share one sequence.
 */
#include "commands/offertes/create_offerte_with_lines.h"

#include <charconv>

#include "commands/document_checks.h"
#include "commands/offertes/offerte_lines.h"
#include "commands/offertes/offertes.h"
#include "commands/offertes/status.h"
#include "database/row_reader.h"
#include "util/clock.h"
#include "util/numbers.h"
#include "util/uuid.h"

namespace commands::offertes {

using ledgrin::Err;
using ledgrin::Result;

namespace {

// The first quote of a company's year inserts the row with 1 and later ones add 1, so no counter
// has to be set up beforehand. The ON CONFLICT clause relies on a unique key over company_id and
// year. The caller's transaction keeps the step and the read that follows together.
Result<int64_t> advance_counter(db::Connection& conn, const std::string& company_id, int year) {
    LEDGRIN_TRY(auto bump, conn.prepare(
        "INSERT INTO offerte_sequences (company_id, year, last_number) VALUES (?, ?, 1) "
        "ON CONFLICT (company_id, year) DO UPDATE SET last_number = last_number + 1"));
    LEDGRIN_CHECK(bump.bind_all(company_id, year).run());
    LEDGRIN_TRY(auto read, db::single_row(conn, "SELECT last_number FROM offerte_sequences "
                                                "WHERE company_id = ? AND year = ?", company_id, year));
    return db::columns::int64(read, 0, "last_number");
}

Result<bool> number_taken(db::Connection& conn, const std::string& company_id, const std::string& number) {
    LEDGRIN_TRY(auto stmt, conn.prepare("SELECT 1 FROM offertes WHERE company_id = ? AND offerte_number = ?"));
    stmt.bind_all(company_id, number);
    // step() tells whether there is a row, which is the whole answer; the selected 1 is not read.
    return stmt.step();
}

}  // namespace

Result<std::string> next_offerte_number(db::Connection& conn, const std::string& company_id, int year) {
    const std::string prefix = "OFF-" + util::zero_padded(year, 4) + "-";
    // With the counter at 4 and OFF-2026-005 and OFF-2026-006 already stored, the rounds draw 5, 6
    // and 7, and OFF-2026-007 is returned. The counter then stands at 7, so the next call doesn't
    // repeat the search.
    for (;;) {
        LEDGRIN_TRY(int64_t counter, advance_counter(conn, company_id, year));
        std::string number = prefix + util::zero_padded(counter, 3);
        LEDGRIN_TRY(bool taken, number_taken(conn, company_id, number));
        if (!taken) return number;
    }
}

Result<types::Offerte> create_offerte_with_lines(database::DatabaseState& state, const CreateOfferteRequest& request) {
    return state.with_db([&](db::Connection& conn) -> Result<types::Offerte> {
        if (request.lines.empty()) return Err(offertes::kLinesRequired);
        const CreateOfferteInput& in = request.offerte;
        LEDGRIN_CHECK(require_real_date(in.offerte_date, "Offertedatum"));
        LEDGRIN_CHECK(require_real_date(in.valid_until, "Geldig tot"));
        LEDGRIN_TRY(auto amounts, offertes::compute_amounts(request.lines));
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        // One reading of the clock gives the number's year and both timestamps.
        const util::Moment now = util::moment_now();
        // Designated initialisers must keep the order in which types::Offerte declares its fields.
        // The number stays empty until it is drawn below.
        types::Offerte o{
            .id = util::new_uuid_v4(),
            .company_id = in.company_id,
            .business_id = in.business_id,
            .contact_id = in.contact_id,
            .offerte_number = {},
            .offerte_date = in.offerte_date,
            .valid_until = in.valid_until,
            .status = OfferteStatus::kConcept,
            .effective_status = OfferteStatus::kConcept,
            .subject = in.subject,
            .intro_text = in.intro_text,
            .outro_text = in.outro_text,
            .subtotal = amounts.subtotal,
            .vat_total = amounts.vat_total,
            .total = amounts.total,
            .invoice_id = std::nullopt,
            .notes = in.notes,
            .archived_at = std::nullopt,
            .created_at = now.timestamp,
            .updated_at = now.timestamp,
        };
        // The year is the clock's, not that of offerte_date: a quote dated 2025-12-31 but entered
        // on 2026-01-02 gets a 2026 number.
        LEDGRIN_TRY(o.offerte_number, next_offerte_number(conn, o.company_id, now.year));
        LEDGRIN_CHECK(offertes::insert_offerte(conn, o));
        // Stores the lines that compute_amounts returned with the totals, not the ones in the
        // request.
        LEDGRIN_CHECK(offertes::insert_offerte_lines(conn, o.id, amounts.lines));
        LEDGRIN_CHECK(tx.commit());
        return o;
    });
}

}  // namespace commands::offertes
